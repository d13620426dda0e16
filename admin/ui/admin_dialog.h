// The base of the Admin program's dialogs: while shown, a 100 ms timer keeps
// the dialog in front (paused while it shows a box of its own); F1 runs the
// main window's help action. Esc cancels and Enter confirms as in every
// QDialog. The object name is the dialog's class name, by which the Security
// Key prompt sees that another dialog is open.
//
//   AdminDialog dialog("TAboutQVN_Frm", parent);
//   dialog.exec();
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace qvn::admin {

class AdminDialog : public QDialog {
    Q_OBJECT

  public:
    AdminDialog(const char* class_name, QWidget* parent);

    void PauseBringToFront() { bring_to_front_.stop(); }
    void ResumeBringToFront();

    // The help action F1 runs in every dialog; set once by the main window.
    static void SetHelpAction(std::function<void()> help);
    static void RunHelpAction();

    // A white header panel with the bold "Information", a text and the
    // header picture, as the dialogs show at their top.
    static QWidget* MakeHeader(const QString& text, QLabel** text_label = nullptr);
    // A panel with a white background and black text.
    static QWidget* MakeWhitePanel();

    // Appends a right-aligned row with the confirming button (the default,
    // returned for the caller to connect) and a button that cancels.
    QPushButton* AddConfirmButtons(QBoxLayout* layout, const char* confirm_word,
                                   const char* cancel_word);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTimer bring_to_front_;
};

// Shows a box of the dialog's own while its bring-to-front timer rests.
bool ShowBoxFrom(AdminDialog* dialog, const char* caption, bool yes_no, const QStringList& lines);

// True while a dialog that the Security Key prompt waits for is shown.
bool BlockingDialogVisible();

}  // namespace qvn::admin
