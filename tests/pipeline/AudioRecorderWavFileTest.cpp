/*
 * Exercises WavFileWriter on real files: the header and samples while writing and after finish,
 * the rollback on a full disk, and the refusal of existing paths and links; it also checks
 * averagePowerDb. le32 and le16 read little-endian fields at byte offsets of a file read back, so
 * each header field is checked where the WAV format puts it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/AudioCapture.h"
#include "platform/WavFileWriter.h"
#include "platform/MicrophoneAccess.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"

namespace {

quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

TEST(AudioRecorderWav, GrowingFileIsReadableWhileWrittenAndPatchedAtTheEnd) {
    const QString path = testsupport::root() + "/growing.wav";
    WavFileWriter w;
    ASSERT_TRUE(w.open(path, 16000, 1)) << w.errorString().toStdString();
    // The file is created unreadable by group and others.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    const QByteArray first(3200, '\x11'), second(1600, '\x22');
    ASSERT_TRUE(w.append(first.constData(), first.size()));
    // Another reader sees the header and every sample written so far.
    QByteArray mid = testsupport::readFile(path);
    // Mid-recording the 44-byte header is already in place with its RIFF and data tags, and the
    // samples follow at offset 44.
    ASSERT_EQ(mid.size(), 44 + first.size());
    EXPECT_EQ(mid.left(4), "RIFF");
    EXPECT_EQ(mid.mid(36, 4), "data");
    EXPECT_EQ(mid.mid(44), first);

    ASSERT_TRUE(w.append(second.constData(), second.size()));
    ASSERT_TRUE(w.finish());
    const QByteArray done = testsupport::readFile(path);
    ASSERT_EQ(done.size(), 44 + 4800);
    EXPECT_EQ(done.mid(8, 8), "WAVEfmt ");
    // The RIFF size is 36 plus the data length, 36 + 4800 = 4840; the data length at offset 40 is
    // 3200 + 1600 = 4800 bytes.
    EXPECT_EQ(le32(done, 4), 36u + 4800u);
    EXPECT_EQ(le32(done, 16), 16u);
    EXPECT_EQ(le16(done, 20), 1);       // PCM
    EXPECT_EQ(le16(done, 22), 1);       // mono
    EXPECT_EQ(le32(done, 24), 16000u);  // rate
    // 32000 = 16000 Hz × 1 channel × 2 bytes per 16-bit sample.
    EXPECT_EQ(le32(done, 28), 32000u);  // bytes per second
    EXPECT_EQ(le16(done, 32), 2);
    EXPECT_EQ(le16(done, 34), 16);
    EXPECT_EQ(le32(done, 40), 4800u);
    EXPECT_EQ(done.mid(44), first + second);
}

// The disk fills in the middle of a block: the part written is taken back,
// so the finished file holds whole blocks, exactly as many bytes as its
// header says, and every sample before the refusal.
TEST(AudioRecorderWav, AFullDiskLeavesWholeSamplesAndAMatchingHeader) {
    // Mounting a tmpfs needs a private mount namespace; outside one the test returns without
    // checking.
    if (!testsupport::inPrivateMountNamespace()) return;
    const QString disk = testsupport::root() + "/disk";
    ASSERT_TRUE(testsupport::mountTmpfs(disk, 64 * 1024));
    WavFileWriter w;
    ASSERT_TRUE(w.open(disk + "/full.wav", 16000, 1)) << w.errorString().toStdString();
    // With 3000-byte blocks on a 64 KiB tmpfs the last block fits only in part; append fails and
    // takes that part back, so dataBytes counts whole blocks only.
    const QByteArray block(3000, '\x33');
    int written = 0;
    while (w.append(block.constData(), block.size())) ++written;
    EXPECT_GT(written, 0);
    EXPECT_FALSE(w.errorString().isEmpty());
    EXPECT_EQ(w.dataBytes(), qint64(written) * block.size());
    ASSERT_TRUE(w.finish()) << w.errorString().toStdString();
    const QByteArray done = testsupport::readFile(disk + "/full.wav");
    ASSERT_EQ(done.size(), 44 + written * block.size());
    EXPECT_EQ(le32(done, 40), quint32(written * block.size()));
    EXPECT_EQ(le32(done, 4), 36u + quint32(written * block.size()));
    EXPECT_EQ(done.mid(44), block.repeated(written));
}

TEST(AudioRecorderWav, NeverWritesThroughAnExistingFileOrLink) {
    const QString target = testsupport::root() + "/victim.txt";
    testsupport::writeFile(target, "keep me");
    const QString link = testsupport::root() + "/link.wav";
    ASSERT_TRUE(QFile::link(target, link));
    // Both the existing file and a symlink to it are refused, and the target keeps its contents.
    for (const QString& path : {target, link}) {
        WavFileWriter w;
        EXPECT_FALSE(w.open(path, 16000, 1)) << path.toStdString();
        EXPECT_FALSE(w.errorString().isEmpty());
    }
    EXPECT_EQ(testsupport::readFile(target), "keep me");
}

TEST(AudioRecorderWav, AveragePowerIsRmsInDbfs) {
    // sum is the sum of squared samples and count is the number of samples; the result is
    // 10·log10(sum / count / 32768²). A tenth of full scale gives 10·log10(0.01) = −20, and a zero
    // count or zero sum floors at −160.
    const std::tuple<double, qint64, float> cases[] = {
        {0, 0, -160.0f},                         // nothing captured
        {0, 1600, -160.0f},                      // digital silence
        {32768.0 * 32768.0 * 1600, 1600, 0.0f},  // full scale
        {3276.8 * 3276.8 * 10, 10, -20.0f},      // a tenth of full scale
    };
    for (auto [sum, count, db] : cases) EXPECT_NEAR(averagePowerDb(sum, count), db, 0.01) << sum;
}

}  // namespace
