// What every dialog of the configuration tool shares: F1 opens the help
// file, the Host's icon, and a window other programs find by the dialog's
// class name and close (the Host closes the tool's dialogs before it starts
// the tool again, and on "/remove").
//
//   class AboutDialog : public ToolDialog { ... ToolDialog("TAboutQVN_Host_Frm") ... };
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string_view>

#include "common/platform/class_window.h"
#include "hostconfig/core/config_texts.h"

namespace qvn::hostconfig {

// A catalogue text as Qt text.
QString QtText(ConfigText text);
QString QtText(std::string_view text);

// Opens "Quorvane Control.html" beside the program; nothing when it is missing.
void ShowHelpFile();

// Gives the dialog the Host's icon and brings it to the front.
void SetDialogIcon(QWidget& dialog);

// A header panel in the window colour: a bold title, lines below it and the
// Host's picture on the right.
QWidget* HeaderPanel(QWidget* parent, const QString& title, const QStringList& lines);

class ToolDialog : public QDialog {
  public:
    ToolDialog(std::string_view class_name, QWidget* parent);
    ~ToolDialog() override;

  protected:
    void showEvent(QShowEvent* event) override;

    QWidget* MakeHeaderPanel(const QString& title, const QStringList& lines) {
        return HeaderPanel(this, title, lines);
    }

  private:
    std::unique_ptr<platform::ClassWindowListener> window_;
};

}  // namespace qvn::hostconfig
