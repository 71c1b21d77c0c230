/*
 * A factory that builds a new page for a sidebar section and gives it the parent. Every page but
 * one receives the whole context; the products page gets only its URL opener.
 */
#include "mainwindow/SectionPages.h"

#include "mainwindow/AccountSection.h"
#include "mainwindow/ClipboardSection.h"
#include "mainwindow/DictionarySection.h"
#include "mainwindow/FilesSection.h"
#include "mainwindow/HistorySection.h"
#include "mainwindow/HomeSection.h"
#include "mainwindow/MainWindowContext.h"
#include "mainwindow/ProductsSection.h"
#include "mainwindow/SettingsSection.h"
#include "mainwindow/SnippetsSection.h"

Page* createSectionPage(SidebarSection section, const MainWindowContext& context,
                        QWidget* parent) {
    // Each named section returns from its own case, so control passes the switch only for a value
    // outside the enumerators.
    switch (section) {
        case SidebarSection::home: return new HomeSection(context, parent);
        case SidebarSection::history: return new HistorySection(context, parent);
        case SidebarSection::clipboard: return new ClipboardSection(context, parent);
        case SidebarSection::files: return new FilesSection(context, parent);
        case SidebarSection::dictionary: return new DictionarySection(context, parent);
        case SidebarSection::snippets: return new SnippetsSection(context, parent);
        case SidebarSection::products: return new ProductsSection(context.openUrl, parent);
        case SidebarSection::settings: return new SettingsSection(context, parent);
        case SidebarSection::account: return new AccountSection(context, parent);
    }
    // A value with no matching case, such as an integer cast to the enum, still yields a page: the
    // home page.
    return new HomeSection(context, parent);
}
