#pragma once

#include <QMimeData>

#include "tree/transfer/data_object.h"

namespace reelpost::tree {

/// Offers a data object to the desktop, and renders a format only when someone asks for it.
/// Texts lose their terminator on the way and become UTF-8; HTML loses the description in front of it.
class DataObjectMime : public QMimeData {
public:
    explicit DataObjectMime(std::shared_ptr<IDataObject> data) : data_(std::move(data)) {}

    const std::shared_ptr<IDataObject>& DataObject() const { return data_; }
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    std::shared_ptr<IDataObject> data_;
};

/// The data object behind one of our own offers; for any other, one that reads it for as long as it lasts.
std::shared_ptr<IDataObject> DataObjectOf(const QMimeData& mime);

}  // namespace reelpost::tree
