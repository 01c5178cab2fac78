#pragma once

#include <QString>

/// The messages that the list editors and the product window write into their message line.
namespace EditorMessages {

inline QString nameMissing()
{
    return QStringLiteral("提示: 请填写名称！");
}
inline QString priceMissing()
{
    return QStringLiteral("提示: 请填写单价！");
}
/// Followed by the trimmed name as typed.
inline QString nameExists(const QString& name)
{
    return QStringLiteral("提示: 名称已存在: ") + name;
}
inline QString added()
{
    return QStringLiteral("提示: 增加成功！");
}
inline QString addFailed()
{
    return QStringLiteral("提示: 增加失败！");
}
inline QString updated()
{
    return QStringLiteral("提示: 修改成功！");
}
inline QString updateFailed()
{
    return QStringLiteral("提示: 修改失败！");
}
inline QString deleted()
{
    return QStringLiteral("提示: 删除成功！");
}
inline QString deleteFailed()
{
    return QStringLiteral("提示: 删除失败！");
}

} // namespace EditorMessages
