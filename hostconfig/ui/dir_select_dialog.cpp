/*
 * A modal folder picker. A QFileSystemModel limited to directories feeds a tree that shows only
 * the name column. ChooseFolder preselects a start folder and runs the dialog. ChosenFolder then
 * turns the tree's current index back into a path, so it is meaningful only after ChooseFolder
 * returned true.
 */
#include "hostconfig/ui/dir_select_dialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qvn::hostconfig {

DirSelectDialog::DirSelectDialog(QWidget* parent) : ToolDialog("TDirSelectQVN_Host_Frm", parent) {
    setWindowTitle(QtText(ConfigText::DirSelectCaption));
    auto* layout = new QVBoxLayout(this);
    model_ = new QFileSystemModel(this);
    // AllDirs with no file flags lists folders only. NoDotAndDotDot keeps "." and ".." out of the
    // tree.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // Rooting at "/" lets any folder on the machine be reached.
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setModel(model_);
    // Column 0 holds the name; every later column the model offers is hidden.
    for (int column = 1; column < model_->columnCount(); ++column) {
        tree_->hideColumn(column);
    }
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QtText(ConfigText::ButtonPlainOK), this);
    auto* cancel = new QPushButton(QtText(ConfigText::ButtonPlainCancel), this);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

bool DirSelectDialog::ChooseFolder(const QString& start) {
    // A start path that does not exist, such as a deleted log folder, falls back to the home
    // directory.
    const QModelIndex index = model_->index(QDir(start).exists() ? start : QDir::homePath());
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    return exec() == QDialog::Accepted;
}

QString DirSelectDialog::ChosenFolder() const {
    return model_->filePath(tree_->currentIndex());
}

}  // namespace qvn::hostconfig
