/*
 * Provides the base for the configuration tool's dialogs, plus text and header helpers. Each
 * ToolDialog takes its class name as its object name, uses fixed-size dialog flags, opens the help
 * file on F1 and reapplies the Host icon each time it is shown. It also listens for messages
 * posted to that class name and turns a close message into a queued reject. The destructor stops
 * that listener.
 */
#include "hostconfig/ui/tool_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "host/tray/config_tool.h"
#include "hostconfig/core/tool_environment.h"

namespace qvn::hostconfig {
namespace {

const char kHostIcon[] = ":/hostconfig/host_icon.png";

}  // namespace

// Looks up the text for the enum and converts it through the UTF-8 overload.
QString QtText(ConfigText text) {
    return QtText(ConfigTextOf(text));
}

QString QtText(std::string_view text) {
    // Passing the size explicitly means the view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Does nothing when the help file does not exist.
void ShowHelpFile() {
    const QString path = QString::fromStdString(HelpFilePath());
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

// Raising and activating on every show brings the dialog to the front even when it was opened
// behind another window.
void SetDialogIcon(QWidget& dialog) {
    dialog.setWindowIcon(QIcon(kHostIcon));
    dialog.raise();
    dialog.activateWindow();
}

ToolDialog::ToolDialog(std::string_view class_name, QWidget* parent) : QDialog(parent) {
    setObjectName(QtText(class_name));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { ShowHelpFile(); });
    // Another dialog of the class may be open in another process; this one
    // then cannot be closed from outside, but works.
    window_ = platform::ClassWindowListener::Listen(
                  class_name,
                  [this](const platform::PostedMessage& posted) {
                      // Only the close message is acted on; the reject is queued so that it runs
                      // from the dialog's event loop rather than inside the listener callback.
                      if (posted.message == host::kWindowMessageClose) {
                          QMetaObject::invokeMethod(
                              this, [this] { reject(); }, Qt::QueuedConnection);
                      }
                  })
                  .listener;
}

void ToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetDialogIcon(*this);
}

ToolDialog::~ToolDialog() {
    // No message may reach the dialog once it is going.
    if (window_) {
        window_->Stop();
    }
}

// Builds a banner on the palette's Base colour, with a bold title above one label per line and the
// Host icon at 32 pixels on the right.
QWidget* HeaderPanel(QWidget* parent, const QString& title, const QStringList& lines) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    panel->setPalette(colours);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    for (const QString& line : lines) {
        texts->addWidget(new QLabel(line, panel));
    }
    auto* row = new QHBoxLayout(panel);
    // A stretch of 1 gives the texts all spare width, which keeps the icon at the right edge.
    row->addLayout(texts, 1);
    auto* picture = new QLabel(panel);
    picture->setPixmap(QIcon(kHostIcon).pixmap(32));
    row->addWidget(picture);
    return panel;
}

}  // namespace qvn::hostconfig
