/*
 * Protects secrets with a store whose key lives in a file, and checks that they open again with
 * the same key file and with nothing else. The key file is created on first use, so each test
 * starts from an empty folder. Refusals come back as an empty optional, with the reason for a
 * refused key file in lastError().
 */
#include "merrow/platform/protected_store.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// On Windows the slots are compiled out and the class is left without tests.
class ProtectedStoreTest : public QObject
{
    Q_OBJECT
#ifndef Q_OS_WIN
private Q_SLOTS:
    void protect_roundTripsAndHidesTheSecret()
    {
        QTemporaryDir dir;
        merrow::KeyFileProtectedStore store(dir.filePath(u"keys/store.key"_s));
        const QByteArray secret = "hunter2-密码";
        const auto first = store.protect(secret);
        const auto second = store.protect(secret);
        QVERIFY(first && second);
        QVERIFY(!first->contains("hunter2"));
        QVERIFY(*first != *second); // a fresh nonce each time
        QCOMPARE(store.unprotect(*first), std::optional<QByteArray>(secret));
        QCOMPARE(store.unprotect(*second), std::optional<QByteArray>(secret));
        // An empty secret is still a secret: protecting it gives a value, so an empty optional is
        // left to mean failure.
        QCOMPARE(store.protect(QByteArray()).has_value(), true);

        // The key file is the owner's alone.
        const QFile::Permissions perms = QFile::permissions(store.keyFilePath());
        QCOMPARE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QFile(store.keyFilePath()).size(), 32);

        // A new instance over the same key file opens what the first protected.
        merrow::KeyFileProtectedStore again(store.keyFilePath());
        QCOMPARE(again.unprotect(*first), std::optional<QByteArray>(secret));
    }

    void unprotect_refusesTamperedForeignOrPlainData()
    {
        QTemporaryDir dir;
        merrow::KeyFileProtectedStore store(dir.filePath(u"a.key"_s));
        QByteArray data = *store.protect("secret");
        // XOR with 1 changes the byte whatever it held, while writing a fixed value could by
        // chance leave it as it was.
        data[data.size() - 20] = char(data[data.size() - 20] ^ 1);
        QVERIFY(!store.unprotect(data));
        QVERIFY(!store.unprotect("secret"));

        merrow::KeyFileProtectedStore other(dir.filePath(u"b.key"_s));
        // The same secret under another key, so only the key can be the cause of the refusal.
        const QByteArray foreign = *other.protect("secret");
        QVERIFY(!store.unprotect(foreign));
    }

    void keyFileReadableByOthers_isRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.key"_s);
        {
            merrow::KeyFileProtectedStore store(path);
            // This call creates the key file whose permissions are then loosened.
            QVERIFY(store.protect("x"));
        }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // A new instance holds no key from before, so it has to go by the file as it now is.
        merrow::KeyFileProtectedStore store(path);
        QVERIFY(!store.protect("x"));
        QVERIFY(store.lastError().contains(u"other users"_s));
    }
#endif
};

KDS_TEST_CLASS(ProtectedStoreTest)
#include "protected_store_test.moc"
