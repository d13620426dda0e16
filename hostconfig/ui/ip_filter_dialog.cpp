/*
 * Edits the IP filter lines through an IPFilterEditor that owns the list. The QListWidget is only
 * a view, redrawn by ShowLines after every change. exec calls editor_.Show before running, which
 * is the state the Cancel button returns to. New lines are typed into a LoginDialog in address
 * mode, whose OK handler asks the editor to add them.
 */
#include "hostconfig/ui/ip_filter_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "hostconfig/ui/message_box.h"
#include "hostconfig/ui/secret_dialogs.h"

namespace qvn::hostconfig {

IPFilterDialog::IPFilterDialog(QWidget* parent) : ToolDialog("TIPFilterQVN_Host_Frm", parent) {
    setWindowTitle(QtText(ConfigText::IPFilterCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeaderPanel(
        QtText(ConfigText::IPFilterIntroduction),
        {QtText(ConfigText::IPFilterWildcard), QtText(ConfigText::IPFilterExample)}));
    auto* row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName("IPListBox");
    row->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QtText(ConfigText::AddFilter), this);
    auto* remove = new QPushButton(QtText(ConfigText::RemoveFilter), this);
    auto* ok = new QPushButton(QtText(ConfigText::ButtonOK), this);
    auto* cancel = new QPushButton(QtText(ConfigText::ButtonCancel), this);
    // No button is auto-default, so a focused Add or Remove does not take Enter away from OK.
    for (QPushButton* button : {add, remove, ok, cancel}) {
        buttons->addWidget(button);
        button->setAutoDefault(false);
    }
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    // Enter acts as "&OK", whichever button has the focus.
    ok->setDefault(true);
    connect(add, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int selected = list_->currentRow();
        // With nothing selected currentRow is -1. It is passed as nullopt, leaving the editor to
        // decide what Remove does without a selection.
        editor_.Remove(selected >= 0 ? std::optional<size_t>(selected) : std::nullopt);
        ShowLines();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel rolls the editor back to what Show captured and redraws. It then closes with done
        // directly, so the reject override, which keeps edits, is not involved.
        editor_.Cancel();
        ShowLines();
        done(QDialog::Rejected);
    });
}

void IPFilterDialog::SetLines(std::vector<std::string> lines) {
    editor_.SetLines(std::move(lines));
    ShowLines();
}

int IPFilterDialog::exec() {
    // Show marks the list as it stands on opening, before the modal loop starts.
    editor_.Show();
    ShowLines();
    return ToolDialog::exec();
}

void IPFilterDialog::AddLine() {
    LoginDialog entry(
        LoginDialog::Mode::Address, QtText(ConfigText::EnterIPAddress),
        [this](LoginDialog& form, const QString& typed) {
            const FilterAddition added = editor_.Add(typed.toStdString());
            // Any result other than Refused closes the entry form. Refused shows the error on top
            // of the form and keeps it open for another try.
            if (added != FilterAddition::Refused) {
                return true;
            }
            ShowError(&form, QtText(ConfigText::BadIPAddress));
            return false;
        },
        this);
    entry.exec();
    // Redrawn however the entry form closed, since its result is not checked.
    ShowLines();
}

void IPFilterDialog::ShowLines() {
    // Clear-and-refill keeps the view in the same order as editor_.Lines().
    list_->clear();
    for (const std::string& line : editor_.Lines()) {
        list_->addItem(QString::fromStdString(line));
    }
}

}  // namespace qvn::hostconfig
