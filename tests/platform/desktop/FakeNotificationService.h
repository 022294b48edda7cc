#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantList>

// Our fake notification service (fake_notifications.py) on the session bus of the test, which
// runs under dbus-run-session; stopped when this goes.
class FakeNotificationService {
  public:
    FakeNotificationService() {
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(TRELLUNE_SOURCE_DIR "/tests/platform/desktop/fake_notifications.py")});
        ready_ = process_.waitForReadyRead(20000) && process_.readLine().trimmed() == "ready";
    }
    ~FakeNotificationService() {
        process_.kill();
        process_.waitForFinished();
    }

    bool ready() const { return ready_; }
    std::string errors() { return process_.readAllStandardError().toStdString(); }

    // A method of its test interface; the answer queues behind the calls sent before it.
    QDBusMessage test(const char* method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.trellune.Test"), QString::fromLatin1(method));
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call);
    }
    // What the service received.
    QStringList received() { return test("Received").arguments().value(0).toStringList(); }

  private:
    QProcess process_;
    bool ready_ = false;
};
