/*
 * Turns each row's description from rowAt into the text, accessibility and flag answers a Qt view
 * asks for.
 */
#include "ui/RecordListModel.h"

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const ListRow row = rowAt(index.row());
            // Shows the row's accessible text, or its plain text when no accessible text is set.
            return row.accessibleText.isEmpty() ? row.plainText() : row.accessibleText;
        }
        case Qt::AccessibleDescriptionRole: {
            QStringList names;
            const ListRow row = rowAt(index.row());
            // The row's actions are read out by their accessible names, comma separated; a row
            // with no actions gives an empty string.
            for (const ListPart* p : row.actions()) names << p->accessibleName;
            return names.join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Header rows stay enabled but can never be selected.
    return isHeader(index.row()) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
