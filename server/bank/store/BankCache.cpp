#include "bank/store/BankCache.h"

#include "bank/store/BankRevision.h"
#include "bank/store/QuestionCatalogue.h"
#include "bank/store/QuestionList.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

namespace panelwise::bank {

namespace {

// An unambiguous key: each part is marked absent or given with its length.
void addKey(std::string& key, const std::optional<std::string>& part) {
    if (part) {
        key += std::to_string(part->size()) + ":" + *part;
    } else {
        key += "-";
    }
    key += ';';
}

void addKey(std::string& key, const std::optional<int>& part) {
    addKey(key, part ? std::optional<std::string>(std::to_string(*part)) : std::nullopt);
}

} // namespace

void BankCache::follow(Database& db) {
    const std::int64_t revision = bankRevision(db);
    if (_revision != revision) {
        _catalogues.clear();
        _lists.clear();
        _revision = revision;
    }
}

void BankCache::makeRoom() {
    if (_catalogues.size() + _lists.size() >= kMaxAnswers) {
        _catalogues.clear();
        _lists.clear();
    }
}

std::string BankCache::catalogue(Database& db, const std::optional<std::string>& pathway,
                                 const std::optional<std::string>& specialty, const std::string& userId) {
    std::string key;
    addKey(key, pathway);
    addKey(key, specialty);
    const auto dbLock = db.lock();
    const std::map<std::string, std::int64_t> personal = QuestionCatalogue::personalCounts(db, userId);
    const std::lock_guard guard(_mutex);
    follow(db);
    auto found = _catalogues.find(key);
    if (found == _catalogues.end()) {
        std::vector<Category> categories;
        for (const QuestionCatalogue::Category& category :
             QuestionCatalogue::categories(db, pathway, specialty)) {
            categories.push_back(
                {category.id,
                 category.fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).substr(1)});
        }
        makeRoom();
        found = _catalogues.emplace(std::move(key), std::move(categories)).first;
    }
    std::string out = "[";
    for (const Category& category : found->second) {
        const auto count = personal.find(category.id);
        out += out.size() > 1 ? ",{\"personal\":" : "{\"personal\":";
        out += std::to_string(count == personal.end() ? 0 : count->second);
        out += ',';
        out += category.rest;
    }
    out += ']';
    return out;
}

std::string BankCache::list(Database& db, const QuestionFilter& filter) {
    std::string key;
    addKey(key, filter.pathway);
    addKey(key, filter.category);
    addKey(key, filter.specialty);
    addKey(key, filter.subcategory);
    addKey(key, filter.format);
    const auto dbLock = db.lock();
    const std::lock_guard guard(_mutex);
    follow(db);
    auto found = _lists.find(key);
    if (found == _lists.end()) {
        std::string text =
            QuestionList::run(db, filter).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        makeRoom();
        found = _lists.emplace(std::move(key), std::move(text)).first;
    }
    return found->second;
}

} // namespace panelwise::bank
