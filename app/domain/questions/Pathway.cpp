#include "domain/questions/Pathway.h"

#include "domain/common/JsonRead.h"

Pathway Pathway::fromJson(const QJsonObject& row) {
    return Pathway{JsonRead::requiredText(row, QStringLiteral("code")),
                   JsonRead::textOr(row, QStringLiteral("name")),
                   JsonRead::textOr(row, QStringLiteral("description"))};
}
