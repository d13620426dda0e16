/*
 * Builds the About and Current connections dialogs from catalogue texts, each a ToolDialog under
 * its own class name. Both end with the same centred OK button, which is the default button and
 * accepts the dialog, and both show their longer text in a read-only memo built by ReadOnlyMemo.
 */
#include "hostconfig/ui/tray_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn::hostconfig {
namespace {

void AddClosingOKButton(QDialog& dialog, QVBoxLayout& layout) {
    auto* ok = new QPushButton(QtText(ConfigText::ButtonPlainOK), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout.addWidget(ok, 0, Qt::AlignHCenter);
}

QPlainTextEdit* ReadOnlyMemo(const QString& text, QWidget* parent) {
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setReadOnly(true);
    QPalette colours = memo->palette();
    // The text area takes the button colour instead of the usual base colour, which sets it apart
    // from fields the user can edit.
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    memo->setPalette(colours);
    return memo;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : ToolDialog("TAboutQVN_Host_Frm", parent) {
    setWindowTitle(QtText(ConfigText::AboutCaption));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QtText(ConfigText::AboutProduct), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    layout->addWidget(product, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QtText(ConfigText::AboutModule), this), 0, Qt::AlignHCenter);

    auto* company = new QGroupBox(QtText(ConfigText::AboutCompanyGroup), this);
    auto* grid = new QGridLayout(company);
    const ConfigText captions[] = {ConfigText::AboutCompanyName, ConfigText::AboutWebSite,
                                   ConfigText::AboutSupport};
    // The three captions fill column 0, one per row; the row count matches the three entries in
    // `captions`.
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(QtText(captions[row]), company), row, 0);
    }
    auto* details = ReadOnlyMemo(QtText(ConfigText::AboutCompanyDetails), company);
    // Fixes the memo at four line spacings of its own font, whatever its text length.
    details->setFixedHeight(details->fontMetrics().lineSpacing() * 4);
    // The memo spans rows 0 to 2 of column 1, so it sits beside all three captions.
    grid->addWidget(details, 0, 1, 3, 1);
    layout->addWidget(company);
    layout->addWidget(new QLabel(QtText(ConfigText::AboutNoticeRights), this));
    layout->addWidget(new QLabel(QtText(ConfigText::AboutNoticeWarranty), this));
    AddClosingOKButton(*this, *layout);
}

ConnectionsDialog::ConnectionsDialog(const std::string& snapshot, QWidget* parent)
    : ToolDialog("TCurrentConnectionsQVN_Host_Frm", parent) {
    setWindowTitle(QtText(ConfigText::ConnectionsCaption));
    auto* layout = new QVBoxLayout(this);
    // Carriage returns are stripped, so a snapshot line ending "\r\n" ends in "\n" only.
    auto* memo = ReadOnlyMemo(QString::fromUtf8(snapshot).remove(QChar(u'\r')), this);
    memo->setObjectName("ConnInfoMemo");
    layout->addWidget(memo);
    AddClosingOKButton(*this, *layout);
    resize(420, 260);
}

}  // namespace qvn::hostconfig
