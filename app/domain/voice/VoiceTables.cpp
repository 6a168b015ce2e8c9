#include "domain/voice/VoiceTables.h"

#include <QHash>
#include <array>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << u(item);
    return list;
}

struct CountryRow {
    const char* key;
    const char* name;
    std::array<const char*, 2> models; // unused places are null
};

// "en-GB" first, then alphabetical by name. A country with a model of its own lists it first; the
// second model is the nearest neighbour, for when the recogniser refuses the first.
constexpr std::array<CountryRow, 200> countryRows{{
    {"en-GB", "United Kingdom", {"en-GB"}},
    {"en-AF", "Afghanistan", {"en-PK", "en-IN"}},
    {"en-AL", "Albania", {nullptr, nullptr}},
    {"en-DZ", "Algeria", {"en-AE", "en-SA"}},
    {"en-AD", "Andorra", {nullptr, nullptr}},
    {"en-AO", "Angola", {"en-ZA"}},
    {"en-AG", "Antigua and Barbuda", {nullptr, nullptr}},
    {"en-AR", "Argentina", {"en-US"}},
    {"en-AM", "Armenia", {nullptr, nullptr}},
    {"en-AU", "Australia", {"en-AU", "en-NZ"}},
    {"en-AT", "Austria", {nullptr, nullptr}},
    {"en-AZ", "Azerbaijan", {nullptr, nullptr}},
    {"en-BH", "Bahrain", {"en-AE", "en-SA"}},
    {"en-BD", "Bangladesh", {"en-IN", "en-PK"}},
    {"en-BB", "Barbados", {nullptr, nullptr}},
    {"en-BY", "Belarus", {nullptr, nullptr}},
    {"en-BE", "Belgium", {nullptr, nullptr}},
    {"en-BZ", "Belize", {nullptr, nullptr}},
    {"en-BJ", "Benin", {"en-NG", "en-GH"}},
    {"en-BT", "Bhutan", {"en-IN", "en-PK"}},
    {"en-BO", "Bolivia", {"en-US"}},
    {"en-BA", "Bosnia and Herzegovina", {nullptr, nullptr}},
    {"en-BW", "Botswana", {"en-ZA"}},
    {"en-BR", "Brazil", {"en-US"}},
    {"en-BN", "Brunei", {"en-SG", "en-ID"}},
    {"en-BG", "Bulgaria", {nullptr, nullptr}},
    {"en-BF", "Burkina Faso", {"en-NG", "en-GH"}},
    {"en-BI", "Burundi", {"en-KE", "en-TZ"}},
    {"en-KH", "Cambodia", {"en-SG", "en-PH"}},
    {"en-CM", "Cameroon", {"en-NG", "en-GH"}},
    {"en-CA", "Canada", {"en-CA", "en-US"}},
    {"en-CV", "Cape Verde", {"en-NG", "en-GH"}},
    {"en-CF", "Central African Republic", {"en-NG", "en-GH"}},
    {"en-TD", "Chad", {"en-NG", "en-GH"}},
    {"en-CL", "Chile", {"en-US"}},
    {"en-CN", "China", {"en-HK", "en-SG"}},
    {"en-CO", "Colombia", {"en-US"}},
    {"en-KM", "Comoros", {"en-KE", "en-TZ"}},
    {"en-CG", "Congo", {"en-NG", "en-GH"}},
    {"en-CD", "Congo (Democratic Republic)", {"en-NG", "en-GH"}},
    {"en-CR", "Costa Rica", {"en-US"}},
    {"en-HR", "Croatia", {nullptr, nullptr}},
    {"en-CU", "Cuba", {"en-US"}},
    {"en-CY", "Cyprus", {nullptr, nullptr}},
    {"en-CZ", "Czechia", {nullptr, nullptr}},
    {"en-DK", "Denmark", {nullptr, nullptr}},
    {"en-DJ", "Djibouti", {"en-KE", "en-TZ"}},
    {"en-DM", "Dominica", {nullptr, nullptr}},
    {"en-DO", "Dominican Republic", {"en-US"}},
    {"en-TL", "East Timor", {"en-ID", "en-AU"}},
    {"en-EC", "Ecuador", {"en-US"}},
    {"en-EG", "Egypt", {"en-AE", "en-SA"}},
    {"en-SV", "El Salvador", {"en-US"}},
    {"en-GQ", "Equatorial Guinea", {"en-NG", "en-GH"}},
    {"en-ER", "Eritrea", {"en-KE", "en-TZ"}},
    {"en-EE", "Estonia", {nullptr, nullptr}},
    {"en-SZ", "Eswatini", {"en-ZA"}},
    {"en-ET", "Ethiopia", {"en-KE", "en-TZ"}},
    {"en-FJ", "Fiji", {"en-AU", "en-NZ"}},
    {"en-FI", "Finland", {nullptr, nullptr}},
    {"en-FR", "France", {nullptr, nullptr}},
    {"en-GA", "Gabon", {"en-NG", "en-GH"}},
    {"en-GE", "Georgia", {nullptr, nullptr}},
    {"en-DE", "Germany", {nullptr, nullptr}},
    {"en-GH", "Ghana", {"en-GH", "en-NG"}},
    {"en-GR", "Greece", {nullptr, nullptr}},
    {"en-GD", "Grenada", {nullptr, nullptr}},
    {"en-GT", "Guatemala", {"en-US"}},
    {"en-GN", "Guinea", {"en-NG", "en-GH"}},
    {"en-GW", "Guinea-Bissau", {"en-NG", "en-GH"}},
    {"en-GY", "Guyana", {nullptr, nullptr}},
    {"en-HT", "Haiti", {"en-US"}},
    {"en-HN", "Honduras", {"en-US"}},
    {"en-HK", "Hong Kong", {"en-HK", "en-SG"}},
    {"en-HU", "Hungary", {nullptr, nullptr}},
    {"en-IS", "Iceland", {nullptr, nullptr}},
    {"en-IN", "India", {"en-IN", "en-PK"}},
    {"en-ID", "Indonesia", {"en-ID", "en-SG"}},
    {"en-IR", "Iran", {"en-AE", "en-SA"}},
    {"en-IQ", "Iraq", {"en-AE", "en-SA"}},
    {"en-IE", "Ireland", {"en-IE"}},
    {"en-IL", "Israel", {nullptr, nullptr}},
    {"en-IT", "Italy", {nullptr, nullptr}},
    {"en-CI", "Ivory Coast", {"en-NG", "en-GH"}},
    {"en-JM", "Jamaica", {nullptr, nullptr}},
    {"en-JP", "Japan", {"en-US"}},
    {"en-JO", "Jordan", {"en-AE", "en-SA"}},
    {"en-KZ", "Kazakhstan", {nullptr, nullptr}},
    {"en-KE", "Kenya", {"en-KE", "en-TZ"}},
    {"en-KI", "Kiribati", {"en-AU", "en-NZ"}},
    {"en-XK", "Kosovo", {nullptr, nullptr}},
    {"en-KW", "Kuwait", {"en-AE", "en-SA"}},
    {"en-KG", "Kyrgyzstan", {nullptr, nullptr}},
    {"en-LA", "Laos", {"en-SG", "en-PH"}},
    {"en-LV", "Latvia", {nullptr, nullptr}},
    {"en-LB", "Lebanon", {"en-AE", "en-SA"}},
    {"en-LS", "Lesotho", {"en-ZA"}},
    {"en-LR", "Liberia", {"en-NG", "en-GH"}},
    {"en-LY", "Libya", {"en-AE", "en-SA"}},
    {"en-LI", "Liechtenstein", {nullptr, nullptr}},
    {"en-LT", "Lithuania", {nullptr, nullptr}},
    {"en-LU", "Luxembourg", {nullptr, nullptr}},
    {"en-MO", "Macao", {"en-HK", "en-SG"}},
    {"en-MG", "Madagascar", {"en-ZA"}},
    {"en-MW", "Malawi", {"en-ZA"}},
    {"en-MY", "Malaysia", {"en-SG", "en-ID"}},
    {"en-MV", "Maldives", {"en-IN", "en-PK"}},
    {"en-ML", "Mali", {"en-NG", "en-GH"}},
    {"en-MT", "Malta", {nullptr, nullptr}},
    {"en-MH", "Marshall Islands", {"en-US"}},
    {"en-MR", "Mauritania", {"en-AE", "en-SA"}},
    {"en-MU", "Mauritius", {"en-ZA"}},
    {"en-MX", "Mexico", {"en-US"}},
    {"en-FM", "Micronesia", {"en-US"}},
    {"en-MD", "Moldova", {nullptr, nullptr}},
    {"en-MC", "Monaco", {nullptr, nullptr}},
    {"en-MN", "Mongolia", {"en-US"}},
    {"en-ME", "Montenegro", {nullptr, nullptr}},
    {"en-MA", "Morocco", {"en-AE", "en-SA"}},
    {"en-MZ", "Mozambique", {"en-ZA"}},
    {"en-MM", "Myanmar (Burma)", {"en-SG", "en-PH"}},
    {"en-NA", "Namibia", {"en-ZA"}},
    {"en-NR", "Nauru", {"en-AU", "en-NZ"}},
    {"en-NP", "Nepal", {"en-IN", "en-PK"}},
    {"en-NL", "Netherlands", {nullptr, nullptr}},
    {"en-NZ", "New Zealand", {"en-NZ", "en-AU"}},
    {"en-NI", "Nicaragua", {"en-US"}},
    {"en-NE", "Niger", {"en-NG", "en-GH"}},
    {"en-NG", "Nigeria", {"en-NG", "en-GH"}},
    {"en-KP", "North Korea", {"en-US"}},
    {"en-MK", "North Macedonia", {nullptr, nullptr}},
    {"en-NO", "Norway", {nullptr, nullptr}},
    {"en-PS", "Occupied Palestinian Territories", {"en-AE", "en-SA"}},
    {"en-OM", "Oman", {"en-AE", "en-SA"}},
    {"en-PK", "Pakistan", {"en-PK", "en-IN"}},
    {"en-PW", "Palau", {"en-US"}},
    {"en-PA", "Panama", {"en-US"}},
    {"en-PG", "Papua New Guinea", {"en-AU", "en-NZ"}},
    {"en-PY", "Paraguay", {"en-US"}},
    {"en-PE", "Peru", {"en-US"}},
    {"en-PH", "Philippines", {"en-PH", "en-US"}},
    {"en-PL", "Poland", {nullptr, nullptr}},
    {"en-PT", "Portugal", {nullptr, nullptr}},
    {"en-PR", "Puerto Rico", {"en-US"}},
    {"en-QA", "Qatar", {"en-AE", "en-SA"}},
    {"en-RO", "Romania", {nullptr, nullptr}},
    {"en-RU", "Russia", {nullptr, nullptr}},
    {"en-RW", "Rwanda", {"en-KE", "en-TZ"}},
    {"en-WS", "Samoa", {"en-NZ", "en-AU"}},
    {"en-SM", "San Marino", {nullptr, nullptr}},
    {"en-ST", "Sao Tome and Principe", {"en-NG", "en-GH"}},
    {"en-SA", "Saudi Arabia", {"en-SA", "en-AE"}},
    {"en-SN", "Senegal", {"en-NG", "en-GH"}},
    {"en-RS", "Serbia", {nullptr, nullptr}},
    {"en-SC", "Seychelles", {"en-KE", "en-TZ"}},
    {"en-SL", "Sierra Leone", {"en-NG", "en-GH"}},
    {"en-SG", "Singapore", {"en-SG", "en-HK"}},
    {"en-SK", "Slovakia", {nullptr, nullptr}},
    {"en-SI", "Slovenia", {nullptr, nullptr}},
    {"en-SB", "Solomon Islands", {"en-AU", "en-NZ"}},
    {"en-SO", "Somalia", {"en-KE", "en-TZ"}},
    {"en-ZA", "South Africa", {"en-ZA"}},
    {"en-KR", "South Korea", {"en-US"}},
    {"en-SS", "South Sudan", {"en-KE", "en-TZ"}},
    {"en-ES", "Spain", {nullptr, nullptr}},
    {"en-LK", "Sri Lanka", {"en-IN", "en-PK"}},
    {"en-KN", "St Kitts and Nevis", {nullptr, nullptr}},
    {"en-LC", "St Lucia", {nullptr, nullptr}},
    {"en-VC", "St Vincent", {nullptr, nullptr}},
    {"en-SD", "Sudan", {"en-AE", "en-SA"}},
    {"en-SR", "Suriname", {"en-US"}},
    {"en-SE", "Sweden", {nullptr, nullptr}},
    {"en-CH", "Switzerland", {nullptr, nullptr}},
    {"en-SY", "Syria", {"en-AE", "en-SA"}},
    {"en-TW", "Taiwan", {"en-HK", "en-SG"}},
    {"en-TJ", "Tajikistan", {nullptr, nullptr}},
    {"en-TZ", "Tanzania", {"en-TZ", "en-KE"}},
    {"en-TH", "Thailand", {"en-SG", "en-PH"}},
    {"en-BS", "The Bahamas", {nullptr, nullptr}},
    {"en-GM", "The Gambia", {"en-NG", "en-GH"}},
    {"en-TG", "Togo", {"en-NG", "en-GH"}},
    {"en-TO", "Tonga", {"en-NZ", "en-AU"}},
    {"en-TT", "Trinidad and Tobago", {nullptr, nullptr}},
    {"en-TN", "Tunisia", {"en-AE", "en-SA"}},
    {"en-TR", "Turkey", {nullptr, nullptr}},
    {"en-TM", "Turkmenistan", {nullptr, nullptr}},
    {"en-TV", "Tuvalu", {"en-NZ", "en-AU"}},
    {"en-UG", "Uganda", {"en-KE", "en-TZ"}},
    {"en-UA", "Ukraine", {nullptr, nullptr}},
    {"en-AE", "United Arab Emirates", {"en-AE", "en-SA"}},
    {"en-US", "United States", {"en-US"}},
    {"en-UY", "Uruguay", {"en-US"}},
    {"en-UZ", "Uzbekistan", {nullptr, nullptr}},
    {"en-VU", "Vanuatu", {"en-AU", "en-NZ"}},
    {"en-VA", "Vatican City", {nullptr, nullptr}},
    {"en-VE", "Venezuela", {"en-US"}},
    {"en-VN", "Vietnam", {"en-SG", "en-PH"}},
    {"en-YE", "Yemen", {"en-AE", "en-SA"}},
    {"en-ZM", "Zambia", {"en-ZA"}},
    {"en-ZW", "Zimbabwe", {"en-ZA"}},
}};

} // namespace

const QList<Accent>& accents() {
    static const QList<Accent> rows{
        {u("uk"), u("British (southern English)"), texts({"en-GB"}), {}},
        {u("scottish"), u("Scottish"), texts({"en-GB-u-sd-gbsct", "en-GB"}), texts({"fiona", "scottish"})},
        {u("us"), u("American"), texts({"en-US"}), {}},
        {u("australian"), u("Australian"), texts({"en-AU"}), {}},
        {u("canadian"), u("Canadian"), texts({"en-CA"}), {}},
        {u("emirati"), u("Emirati"), texts({"en-AE"}), {}},
        {u("filipino"), u("Filipino"), texts({"en-PH"}), {}},
        {u("ghanaian"), u("Ghanaian"), texts({"en-GH"}), {}},
        {u("hong_kong"), u("Hong Kong"), texts({"en-HK"}), {}},
        {u("indian"), u("Indian English"), texts({"en-IN"}), {}},
        {u("indonesian"), u("Indonesian"), texts({"en-ID"}), {}},
        {u("irish"), u("Irish"), texts({"en-IE"}), texts({"moira"})},
        {u("kenyan"), u("Kenyan"), texts({"en-KE"}), {}},
        {u("new_zealand"), u("New Zealand"), texts({"en-NZ"}), {}},
        {u("nigerian"), u("Nigerian"), texts({"en-NG"}), {}},
        {u("pakistani"), u("Pakistani"), texts({"en-PK"}), {}},
        {u("saudi"), u("Saudi"), texts({"en-SA"}), {}},
        {u("singaporean"), u("Singaporean"), texts({"en-SG"}), {}},
        {u("south_african"), u("South African"), texts({"en-ZA"}), {}},
        {u("tanzanian"), u("Tanzanian"), texts({"en-TZ"}), {}},
    };
    return rows;
}

const QList<SpeechModel>& speechModels() {
    static const QList<SpeechModel> rows{
        {u("en-GB"), u("British")},     {u("en-US"), u("American")},    {u("en-AU"), u("Australian")},
        {u("en-CA"), u("Canadian")},    {u("en-AE"), u("Emirati")},     {u("en-PH"), u("Filipino")},
        {u("en-GH"), u("Ghanaian")},    {u("en-HK"), u("Hong Kong")},   {u("en-IN"), u("Indian")},
        {u("en-ID"), u("Indonesian")},  {u("en-IE"), u("Irish")},       {u("en-KE"), u("Kenyan")},
        {u("en-NZ"), u("New Zealand")}, {u("en-NG"), u("Nigerian")},    {u("en-PK"), u("Pakistani")},
        {u("en-SA"), u("Saudi")},       {u("en-SG"), u("Singaporean")}, {u("en-ZA"), u("South African")},
        {u("en-TZ"), u("Tanzanian")},
    };
    return rows;
}

const QList<SpeechCountry>& speechCountries() {
    static const QList<SpeechCountry> rows = [] {
        QList<SpeechCountry> list;
        list.reserve(int(countryRows.size()));
        for (const CountryRow& row : countryRows) {
            QStringList models;
            for (const char* model : row.models)
                if (model)
                    models << u(model);
            list << SpeechCountry{u(row.key), u(row.name), models};
        }
        return list;
    }();
    return rows;
}

const QList<CountryAliases>& countryAliases() {
    static const QList<CountryAliases> rows{
        {u("en-GB"),
         texts({"UK", "Britain", "Great Britain", "England", "Scotland", "Wales", "Northern Ireland"})},
        {u("en-US"), texts({"USA", "America"})},
        {u("en-AE"), texts({"UAE"})},
        {u("en-SA"), texts({"KSA"})},
        {u("en-CD"), texts({"DRC", "DR Congo"})},
        {u("en-CI"), texts({"Côte d'Ivoire", "Cote d'Ivoire"})},
        {u("en-CV"), texts({"Cabo Verde"})},
        {u("en-CZ"), texts({"Czech Republic"})},
        {u("en-MO"), texts({"Macau"})},
        {u("en-NL"), texts({"Holland"})},
        {u("en-PS"), texts({"Palestine"})},
        {u("en-SZ"), texts({"Swaziland"})},
        {u("en-TL"), texts({"Timor-Leste"})},
        {u("en-TR"), texts({"Türkiye", "Turkiye"})},
        {u("en-VA"), texts({"Holy See"})},
    };
    return rows;
}

const SpeechCountry* speechCountry(const QString& key) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> byKey;
        for (int i = 0; i < speechCountries().size(); ++i)
            byKey.insert(speechCountries()[i].key, i);
        return byKey;
    }();
    const auto found = index.constFind(key);
    return found == index.constEnd() ? nullptr : &speechCountries()[*found];
}

QStringList aliasesOf(const QString& key) {
    for (const CountryAliases& row : countryAliases())
        if (row.key == key)
            return row.aliases;
    return {};
}

const Accent& accentById(const QString& id) {
    for (const Accent& accent : accents())
        if (accent.id == id)
            return accent;
    return accents().front();
}

QString normaliseLocaleTag(const QString& tag) {
    QString normal = tag;
    normal.replace(QLatin1Char('_'), QLatin1Char('-'));
    return normal.toLower();
}

QString speechModelFor(const QString& countryKey, const std::optional<QSet<QString>>& supported) {
    QSet<QString> normalised;
    if (supported)
        for (const QString& tag : *supported)
            normalised.insert(normaliseLocaleTag(tag));
    // A set naming none of our models says nothing useful about them (an engine that reports
    // other languages only): then any known model is worth trying.
    bool trusted = false;
    for (const SpeechModel& model : speechModels())
        trusted = trusted || normalised.contains(normaliseLocaleTag(model.tag));
    const auto usable = [&](const QString& tag) {
        if (trusted)
            return normalised.contains(normaliseLocaleTag(tag));
        for (const SpeechModel& model : speechModels())
            if (model.tag == tag)
                return true;
        return false;
    };

    QStringList candidates;
    if (const SpeechCountry* country = speechCountry(countryKey))
        candidates = country->models;
    candidates << u("en-GB") << u("en-US");
    for (const QString& tag : candidates)
        if (usable(tag))
            return tag;
    for (const SpeechModel& model : speechModels())
        if (usable(model.tag))
            return model.tag;
    return u("en-GB");
}

QString speechModelName(const QString& tag) {
    QString adjective = tag;
    for (const SpeechModel& model : speechModels())
        if (model.tag == tag)
            adjective = model.adjective;
    return adjective + u(" English");
}

namespace {

// 0: the name begins with the query; 1: a word of it does (after a blank, "(" or "-"); 2: it
// contains the query elsewhere; none otherwise.
std::optional<int> rankOf(const QString& name, const QString& query) {
    const QString lower = name.toLower();
    if (lower.startsWith(query))
        return 0;
    std::optional<int> rank;
    for (qsizetype at = lower.indexOf(query); at >= 0; at = lower.indexOf(query, at + 1)) {
        const QChar before = lower.at(at - 1);
        if (before == QLatin1Char(' ') || before == QLatin1Char('(') || before == QLatin1Char('-'))
            return 1;
        rank = 2;
    }
    return rank;
}

} // namespace

QStringList searchSpeechCountries(const QString& query) {
    const QString wanted = query.trimmed().toLower();
    std::array<QStringList, 3> byRank;
    for (const SpeechCountry& country : speechCountries()) {
        if (wanted.isEmpty()) {
            byRank[0] << country.key;
            continue;
        }
        std::optional<int> best;
        for (const QString& name : QStringList{country.name} + aliasesOf(country.key)) {
            const std::optional<int> rank = rankOf(name, wanted);
            if (rank && (!best || *rank < *best))
                best = rank;
        }
        if (best)
            byRank[*best] << country.key;
    }
    return byRank[0] + byRank[1] + byRank[2];
}
