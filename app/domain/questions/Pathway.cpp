#include "domain/questions/Pathway.h"

#include "domain/common/JsonRead.h"

Pathway Pathway::fromJson(const QJsonObject& row) {
    return Pathway{JsonRead::requiredText(row, QStringLiteral("code")),
                   JsonRead::optionalText(row, QStringLiteral("name")),
                   JsonRead::optionalText(row, QStringLiteral("description"))};
}
