// emojifind's library: what a person means by a query, in English, German
// and French; folding; languages; skin tones; the history and the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "emojifind/cache.hpp"
#include "emojifind/catalog.hpp"
#include "emojifind/fold.hpp"
#include "emojifind/history.hpp"
#include "emojifind/languages.hpp"
#include "emojifind/search.hpp"
#include "emojifind/tone.hpp"

namespace {

using namespace emojifind;

// Handed to Catalog as the root of its language files. The English tests use it without checking
// that it exists, so a catalog for no languages must answer the same whether or not the tree is
// installed.
const std::string cldrDir = "/usr/share/unicode/cldr/common";

// Asks for both the German and the French file, so one guard serves the tests of either language:
// with only one installed, both are skipped rather than failed.
bool cldrInstalled() {
    return std::filesystem::exists(cldrDir + "/annotations/de.xml") &&
           std::filesystem::exists(cldrDir + "/annotations/fr.xml");
}

// Gives an empty directory of this process's own: the process id keeps test programs that run side
// by side apart, and the removal clears what an earlier process with the same id left. The caller
// removes it when done, and two live users in one process need different names.
std::filesystem::path scratch(const std::string& what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("emojifind_test_" + std::to_string(::getpid()) + "_" + what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The emoji of the first `count` results for a query, as written.
std::vector<std::string> firstResults(const Catalog& catalog, const std::string& query,
                                      std::size_t count) {
    // The words own the text that the views below point into, so they must stay alive and
    // unchanged until parseQuery has run.
    std::vector<std::string> words;
    std::istringstream split{query};
    for (std::string word; split >> word;) words.push_back(word);
    const std::vector<std::string_view> views{words.begin(), words.end()};
    Folder folder;
    // The empty last argument stands for no recorded picks, so these results never depend on a
    // history.
    const std::vector<Match> matches = search(catalog, parseQuery(views, folder), {});
    std::vector<std::string> emoji;
    // The count is an upper bound: a query with fewer matches gives a shorter list, and one with
    // none an empty list, which the tests for words that must find nothing rely on.
    for (std::size_t at = 0; at < matches.size() && at < count; ++at)
        emoji.emplace_back(emojiText(knownEmoji[matches[at].entry]));
    return emoji;
}

// One query and what its first results must hold, in any order among themselves. {"dog", 2, {},
// {two emoji}} passes only if the first two results are those two; {"party", 3, {two emoji}}
// passes if either is among the first three.
struct Meant {
    std::string query;
    std::size_t within;  // the first this many results
    std::vector<std::string> anyOf;  // hold at least one of these
    std::vector<std::string> allOf = {};  // and all of these
};

// Runs each query with its own limit and checks both lists against the results. The checks are
// EXPECTs, so one failed query does not hide those after it.
void expectMeant(const Catalog& catalog, const std::vector<Meant>& cases) {
    for (const Meant& meant : cases) {
        const std::vector<std::string> got = firstResults(catalog, meant.query, meant.within);
        const auto has = [&got](const std::string& emoji) {
            return std::find(got.begin(), got.end(), emoji) != got.end();
        };
        // All the results in one line, for the failure message, since a bare "false" would not
        // tell what was ranked instead.
        std::string shown;
        for (const std::string& emoji : got) shown += emoji + " ";
        // any_of over an empty list is false, so a case that gives only allOf would fail without
        // this test.
        if (!meant.anyOf.empty()) {
            EXPECT_TRUE(std::any_of(meant.anyOf.begin(), meant.anyOf.end(), has))
                << meant.query << " gave " << shown;
        }
        for (const std::string& emoji : meant.allOf) EXPECT_TRUE(has(emoji)) << meant.query << " gave " << shown;
    }
}

// Builds a catalog once for each list of languages and hands out the same one afterwards, since
// many tests ask for the same few. The catalogs are held by pointer, so a reference given out
// earlier stays valid when the vector grows and moves its elements.
const Catalog& catalogFor(const std::vector<std::string>& languages) {
    static std::vector<std::pair<std::vector<std::string>, std::unique_ptr<Catalog>>> made;
    // Lists are compared element by element, so the same languages in another order count as
    // another catalog.
    for (const auto& [key, catalog] : made) {
        if (key == languages) return *catalog;
    }
    // The folder ends with this call while the catalog lives on to the end of the program, so a
    // catalog must not refer to its folder once it is constructed.
    Folder folder;
    made.emplace_back(languages, std::make_unique<Catalog>(languages, cldrDir, folder));
    return *made.back().second;
}

TEST(EmojifindQueries, English) {
    // A limit of 1 pins the very first result; larger limits are for words that fit several emoji
    // equally well, where the order among them is left open.
    expectMeant(catalogFor({}), {
        {"heart", 1, {"\u2764\uFE0F"}},
        {"HEART", 1, {"\u2764\uFE0F"}},
        {"happy", 3, {}, {"\U0001F600", "\U0001F603", "\U0001F604"}},
        {"laptop", 1, {"\U0001F4BB"}},
        {"thumbs up", 1, {"\U0001F44D"}},
        {"Thumbs Up", 1, {"\U0001F44D"}},
        {"ok", 1, {"\U0001F197"}},
        {":ok:", 1, {"\U0001F197"}},
        {"+1", 1, {"\U0001F44D"}},
        // Codes alike but for a separator: the one spelled as the query first.
        {":ice_cream:", 1, {"\U0001F368"}},
        {"ice cream", 1, {"\U0001F368"}},
        {"icecream", 1, {"\U0001F366"}},
        {"e-mail", 1, {"\U0001F4E7"}},
        {"email", 1, {"\u2709\uFE0F"}},
        {"face palm", 1, {"\U0001F926"}},
        {"facepalm", 1, {"\U0001F926"}},
        {"face_palm", 1, {"\U0001F926"}},
        {"wave", 1, {"\U0001F44B"}},
        {"cell phone", 1, {"\U0001F4F1"}},
        {"pizza", 1, {"\U0001F355"}},
        {"rocket", 1, {"\U0001F680"}},
        {"dog", 2, {}, {"\U0001F436", "\U0001F415"}},
        {"smile cat", 1, {"\U0001F638"}},
        // A word of marks alone, that folds to nothing, asks for nothing.
        {"smile cat \u0301", 2, {}, {"\U0001F638", "\U0001F63C"}},
        {"party", 3, {"\U0001F973", "\U0001F389"}},
        {"love", 5, {"\u2764\uFE0F", "\U0001F60D", "\U0001F970"}},
        // A word of a code that gemoji 8.1.0 added.
        {"abacus", 1, {"\U0001F9EE"}},
        // An emoji finds itself, in any qualification and with a tone.
        {"\U0001F431", 1, {"\U0001F431"}},
        {"\u2764", 1, {"\u2764\uFE0F"}},
        {"\U0001F44D\U0001F3FD", 1, {"\U0001F44D"}},
    });
    // A word that fits nothing gives no results at all, rather than the nearest ones.
    EXPECT_TRUE(firstResults(catalogFor({}), "qqqxyzzy", 5).empty());
}

TEST(EmojifindQueries, German) {
    if (!cldrInstalled()) GTEST_SKIP() << "needs Debian's unicode-cldr-core";
    // Where two emoji are listed with a limit of 1, either may lead: both the cat and the cat face
    // are fair answers to Katze. Strassenbahn is typed with ss, so it relies on the folding that
    // makes ß and ss alike.
    expectMeant(catalogFor({"de"}), {
        {"Katze", 1, {"\U0001F431", "\U0001F408"}},
        {"katze", 1, {"\U0001F431", "\U0001F408"}},
        {"Hund", 3, {}, {"\U0001F415", "\U0001F436"}},
        {"Fahrrad", 1, {"\U0001F6B2"}},
        {"rotes Herz", 1, {"\u2764\uFE0F"}},
        {"Geburtstag", 2, {"\U0001F382"}},
        {"Strassenbahn", 1, {"\U0001F68A"}},
        // English as well, after German.
        {"laptop", 1, {"\U0001F4BB"}},
        {"heart", 1, {"\u2764\uFE0F"}},
    });
}

TEST(EmojifindQueries, French) {
    if (!cldrInstalled()) GTEST_SKIP() << "needs Debian's unicode-cldr-core";
    // The queries leave out what a keyboard may lack: coeur for cœur, fusee for fusée, noel for
    // noël. The accented fusée must lead to the same rocket as the plain one.
    expectMeant(catalogFor({"fr"}), {
        {"coeur rouge", 1, {"\u2764\uFE0F"}},
        {"coeur", 3, {"\U0001FAC0", "\U0001F60D", "\u2764\uFE0F"}},
        {"fusee", 1, {"\U0001F680"}},
        {"fusée", 1, {"\U0001F680"}},
        {"chat", 1, {"\U0001F408", "\U0001F431"}},
        {"pomme", 2, {"\U0001F34E", "\U0001F34F"}},
        {"noel", 2, {"\U0001F385", "\U0001F384"}},
    });
}

TEST(EmojifindQueries, ShortNameInTheLanguage) {
    if (!cldrInstalled()) GTEST_SKIP() << "needs Debian's unicode-cldr-core";
    const std::vector<std::string> inGerman{"de"};
    const Catalog& german = catalogFor(inGerman);
    // The index is signed so that an emoji that is not known can give a negative one. The
    // assertion has to come before the casts below, which would turn -1 into a huge index.
    const std::ptrdiff_t cat = knownEmojiIndex("\U0001F408");
    ASSERT_GE(cat, 0);
    // Side 0 is the first language asked for. With an empty list it is English, which is why the
    // same call on the next line gives "cat".
    EXPECT_EQ(german.name(static_cast<std::size_t>(cat), 0), "Katze");
    EXPECT_EQ(catalogFor({}).name(static_cast<std::size_t>(cat), 0), "cat");
    // de_CH merges over de: its own spelling where it has one, de's elsewhere.
    const std::vector<std::string> inSwissGerman{"de_CH"};
    const Catalog& swiss = catalogFor(inSwissGerman);
    const std::ptrdiff_t tram = knownEmojiIndex("\U0001F68A");
    ASSERT_GE(tram, 0);
    // This name is spelled with ss as in Switzerland, so it comes from de_CH; Katze below shows
    // that an emoji de_CH does not name itself still gets de's name on the same side.
    EXPECT_EQ(swiss.name(static_cast<std::size_t>(tram), 0), "Strassenbahn");
    EXPECT_EQ(swiss.name(static_cast<std::size_t>(cat), 0), "Katze");
}

// Words that differ in case, accents or ligatures fold alike; others do not.
TEST(EmojifindFolding, CaseAccentsLigatures) {
    Folder folder;
    const std::vector<std::pair<std::string, std::string>> alike = {
        {"fusée", "fusee"},   {"cœur", "coeur"},     {"Straße", "strasse"}, {"ÆSIR", "aesir"},
        {"Ｋａｔｚｅ", "katze"}, {"naïve", "NAIVE"},     {"ﬁle", "file"},       {"Ålesund", "alesund"},
        {"Øre", "ore"},       {"Łódź", "lodz"},
    };
    // Only the equality of the two keys is checked, never their bytes, so the form of a key may
    // change freely. One folder serves all the pairs, so what it learnt from earlier words must
    // not alter later ones.
    for (const auto& [one, other] : alike) EXPECT_EQ(folder.fold(one), folder.fold(other)) << one;
    // These look or nearly look alike, as the Latin kot and the Cyrillic кот do, yet are different
    // letters. Folding must not go as far as likeness to the eye.
    const std::vector<std::pair<std::string, std::string>> unlike = {
        {"rn", "m"}, {"cat", "cut"}, {"kot", "кот"}, {"1", "l"},
    };
    for (const auto& [one, other] : unlike) EXPECT_NE(folder.fold(one), folder.fold(other)) << one;
    // A folded prefix is a prefix of the folded word.
    for (const auto& [prefix, word] : std::vector<std::pair<std::string, std::string>>{
             {"Stra", "Straße"}, {"cœ", "coeur"}, {"co", "cœur"}, {"fus", "fusée"}, {"кош", "кошка"}}) {
        // Search for the beginning of a word needs this. "co" against "cœur" is the hard case: œ
        // must fold to the key of o followed by that of e, not to one key of its own, or the
        // prefix would end in the middle of it.
        EXPECT_TRUE(folder.fold(word).starts_with(folder.fold(prefix))) << prefix << " " << word;
    }
}

// A folder that learnt letters from words folds new words of those letters
// without the collator exactly as the collator does.
TEST(EmojifindFolding, LearntLettersFoldAsTheCollator) {
    Folder learner;
    // The words are folded only for what the learner takes in from them; the results are dropped.
    // The list has to contain the letters that the words checked further down are made of.
    for (const std::string word : {"Straße", "cœur", "fusée", "Ærøskøbing", "naïve", "Ёлка", "и\u0306", "Łódź"})
        [[maybe_unused]] const std::string folded = learner.fold(word);
    const std::optional<Folder::AsciiKeys> ascii = learner.asciiKeys();
    // Without the ASCII keys there is nothing to hand over, and the next lines dereference the
    // optional, so the test has to stop here.
    ASSERT_TRUE(ascii);
    // Filled from the learner's two tables, ASCII keys and letter keys, just as a folder would be
    // that takes them from elsewhere instead of working them out.
    Folder fromTables;
    fromTables.useAsciiKeys(*ascii);
    fromTables.useLetterKeys(learner.letterKeys());
    // The yardstick: a folder given no tables, so its answers are its own and not the learner's.
    Folder collator;
    // New words made from learnt letters, such as ßé from Straße and fusée, mixed with letters
    // that get no entry in the table. The two folders must agree on both kinds, or a query could
    // miss words that were folded the other way.
    for (const std::string word : {"Œuvre", "ßé", "größe", "Ødegaard", "DŹWIĘK", "cœ", "Ёлка", "йод", "x\u0301y"})
        EXPECT_EQ(fromTables.fold(word), collator.fold(word)) << word;
    // Cyrillic letters have keys of their own, which are not learnt.
    const auto learnt = [&](char32_t point) {
        return std::any_of(learner.letterKeys().begin(), learner.letterKeys().end(),
                           [point](const Folder::LetterKey& key) { return key.point == point; });
    };
    EXPECT_TRUE(learnt(U'ß'));
    EXPECT_TRUE(learnt(U'œ'));
    EXPECT_FALSE(learnt(U'ё'));
    EXPECT_FALSE(learnt(U'и'));
}

TEST(EmojifindFolding, Words) {
    std::vector<std::string> words;
    // Separators leave no empty words: "keycap_#" gives keycap alone, and the typographic
    // apostrophe cuts d’Ivoire into d and Ivoire. Case and accents are kept, as folding is a
    // separate step. Each view is copied into a string, so the list does not depend on how long
    // the view stays valid.
    forEachWord("flag: Côte d’Ivoire | keycap_#  face-palm", [&](std::string_view w) { words.emplace_back(w); });
    EXPECT_EQ(words, (std::vector<std::string>{"flag", "Côte", "d", "Ivoire", "keycap", "face", "palm"}));
}

TEST(EmojifindLanguages, LocaleNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_CH.UTF-8", "de_CH"}, {"de-ch", "de_CH"},     {"de_DE@euro", "de_DE"},
        {"fr", "fr"},             {"sr_Latn_RS", "sr_Latn_RS"}, {"es_419", "es_419"},
        {"C", ""},                {"POSIX", ""},          {"C.UTF-8", ""},
        {"../../etc/passwd", ""}, {"", ""},               {"de_CH/x", ""},
        // The script that the region or a modifier implies, where it is not the language's own.
        {"zh_TW.UTF-8", "zh_Hant_TW"}, {"zh-hk", "zh_Hant_HK"}, {"zh_CN", "zh_CN"},
        {"sr_RS@latin", "sr_Latn_RS"}, {"sr_ME", "sr_Latn_ME"}, {"sr_RS", "sr_RS"},
        {"pa_PK", "pa_Arab_PK"},       {"zh_Hans_TW", "zh_Hans_TW"}, {"ca_ES@valencia", "ca_ES"},
        // A language's old code: CLDR's in its place.
        {"tl_PH.UTF-8", "fil_PH"},     {"iw", "he"},          {"sh_RS", "sr_Latn_RS"},
    };
    // An empty result means that the name gives no language. The answer becomes part of a file
    // name, as in annotations/de.xml, so a name with a slash or dots for a path has to come out
    // empty and not be passed on.
    for (const auto& [name, locale] : cases) EXPECT_EQ(cldrLocale(name), locale) << name;
}

TEST(EmojifindLanguages, FromTheEnvironment) {
    using List = std::vector<std::string>;
    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    EXPECT_EQ(languagesFromEnvironment("fr:de_CH", "it_IT.UTF-8", "", "en_US.UTF-8"), (List{"fr", "de_CH"}));
    // The first variable that is not empty decides alone: it_IT from LC_ALL hides both de_DE and
    // fr_FR, which are not added as further languages. Only LANGUAGE, above, can give several.
    EXPECT_EQ(languagesFromEnvironment("", "it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"), (List{"it_IT"}));
    EXPECT_EQ(languagesFromEnvironment("", "", "de_DE.UTF-8", "fr_FR.UTF-8"), (List{"de_DE"}));
    EXPECT_EQ(languagesFromEnvironment("", "", "", "fr_FR.UTF-8"), (List{"fr_FR"}));
    // C in LC_ALL is a choice and not an absence. The search ends there with no languages, and
    // LANG's French is not used.
    EXPECT_EQ(languagesFromEnvironment("", "C.UTF-8", "", "fr_FR.UTF-8"), (List{}));
    EXPECT_EQ(languagesFromEnvironment("", "", "", ""), (List{}));
}

TEST(EmojifindLanguages, CldrFallback) {
    using List = std::vector<std::string>;
    // The chain runs from the locale itself to its most general parent, so that the files of
    // earlier locales can override those of later ones.
    EXPECT_EQ(localeChain("de_CH"), (List{"de_CH", "de"}));
    // en_001 cannot be had by cutting the end off en_GB, so such parents, like es_419 for es_MX
    // below, must be known to localeChain and not derived from the name.
    EXPECT_EQ(localeChain("en_GB"), (List{"en_GB", "en_001", "en"}));
    EXPECT_EQ(localeChain("es_MX"), (List{"es_MX", "es_419", "es"}));
    EXPECT_EQ(localeChain("pt_BR"), (List{"pt_BR", "pt"}));
    // The chain stops before zh, and that of sr_Latn_RS before sr: the parent is written in
    // another script, and its words would be the wrong ones for this reader.
    EXPECT_EQ(localeChain("zh_Hant"), (List{"zh_Hant"}));
    EXPECT_EQ(localeChain("sr_Latn_RS"), (List{"sr_Latn_RS", "sr_Latn"}));
}

// A CLDR tree of one made-up language, xx, with a regional variant xx_YY.
class EmojifindCldrFiles : public ::testing::Test {
protected:
    // The files give each rule something to act on: a name beside keywords for the cat, drafts
    // only for the dog, a regional file that renames the cat and marks the heart as inherited, a
    // derived annotation for the flag, and a file zz that breaks off in the middle of a tag.
    void SetUp() override {
        dir = scratch("cldr");
        std::filesystem::create_directories(dir / "annotations");
        std::filesystem::create_directories(dir / "annotationsDerived");
        write("annotations/xx.xml", annotations(
            R"(<annotation cp="🐱">Mieze | Tier</annotation>
               <annotation cp="🐱" type="tts">Miezekopf</annotation>
               <annotation cp="🐶" draft="unconfirmed">Wauwau</annotation>
               <annotation cp="🐶" type="tts" draft="unconfirmed">Wauwau</annotation>
               <annotation cp="❤">Liebe</annotation>)"));
        write("annotations/xx_YY.xml", annotations(
            R"(<annotation cp="🐱" type="tts">Büsi</annotation>
               <annotation cp="❤">↑↑↑</annotation>)"));
        write("annotationsDerived/xx.xml", annotations(
            R"(<annotation cp="🇩🇪" type="tts">Fahne: Deutschland</annotation>)"));
        write("annotations/zz.xml", "<ldml><annotations><annotation cp=\"🐱\">Kater</annotation><annot");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Wraps entries in the frame of a CLDR file. The DOCTYPE names a DTD that the fixture does not
    // create, so reading must work without loading it.
    static std::string annotations(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE ldml SYSTEM \"../../common/dtd/ldml.dtd\">\n"
               "<ldml><annotations>" + body + "</annotations></ldml>\n";
    }
    // Replaces the whole file if it exists; its directory must exist already, as a stream does not
    // create one. The stream is a temporary, closed at the end of the statement, so the text is
    // complete on disk before a test loads it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Builds straight from the files with a new folder each time. No cache is involved, so a test
    // may write a file and call this again to see the change.
    [[nodiscard]] Catalog catalog(const std::string& language) const {
        Folder folder;
        const std::vector<std::string> languages{language};
        return Catalog{languages, dir.string(), folder};
    }

    std::filesystem::path dir;
};

TEST_F(EmojifindCldrFiles, ConfirmedEntriesRegionOverLanguage) {
    const Catalog regional = catalog("xx_YY");
    ASSERT_EQ(regional.sideCount(), 2U);  // xx_YY over xx, then English
    // Mieze is a keyword that only xx has. It is still found through xx_YY, whose file gives the
    // cat a name but no keywords, so name and keywords are inherited separately.
    expectMeant(regional, {
        {"Mieze", 1, {"\U0001F431"}},
        {"Busi", 1, {"\U0001F431"}},
        {"Deutschland", 1, {"\U0001F1E9\U0001F1EA"}},
        {"Liebe", 1, {"\u2764\uFE0F"}},  // "↑↑↑" inherits
    });
    // Wauwau stands only in entries marked as unconfirmed drafts, both as keyword and as name, and
    // neither may be searched.
    EXPECT_TRUE(firstResults(regional, "Wauwau", 1).empty());
    EXPECT_TRUE(firstResults(regional, "Miezekopf", 1).empty());  // xx_YY's name wins
    const std::ptrdiff_t cat = knownEmojiIndex("\U0001F431");
    EXPECT_EQ(regional.name(static_cast<std::size_t>(cat), 0), "Büsi");
    EXPECT_EQ(catalog("xx").name(static_cast<std::size_t>(cat), 0), "Miezekopf");
    // The dog has no confirmed name in xx: its English one is shown.
    EXPECT_EQ(regional.name(static_cast<std::size_t>(knownEmojiIndex("\U0001F436")), 0), "dog face");
}

TEST_F(EmojifindCldrFiles, MissingOrBrokenFilesFallBackQuietly) {
    // There is no file for qq at all, so no side is made for it and English moves up to side 0.
    EXPECT_EQ(catalog("qq").sideCount(), 1U);  // English alone
    expectMeant(catalog("qq"), {{"cat", 1, {"\U0001F431"}}});
    // What a broken file holds before the fault is kept.
    expectMeant(catalog("zz"), {{"Kater", 1, {"\U0001F431"}}, {"cat", 1, {"\U0001F431"}}});
}

// English is searched beside a variant of its own: the words of en that
// en_GB's file replaces still find the emoji, after en_GB's.
TEST_F(EmojifindCldrFiles, EnglishBesideAnEnglishVariant) {
    write("annotations/en_GB.xml", annotations(R"(<annotation cp="🧷">nappy | safety pin</annotation>)"));
    // The written file holds nappy but not diaper, so diaper can only come from the program's own
    // English. Both must be searched for this to pass.
    expectMeant(catalog("en_GB"), {{"nappy", 1, {"\U0001F9F7"}}, {"diaper", 1, {"\U0001F9F7"}}});
    // A variant without files of its own is English alone.
    EXPECT_EQ(catalog("en_US").sideCount(), 1U);
}

TEST_F(EmojifindCldrFiles, CacheKeepsTheCatalogUntilAFileChanges) {
    const std::filesystem::path cache = dir / "cache";
    const std::vector<std::string> languages{"xx"};
    Folder folder;
    // The first load finds no cache, so it reads the XML and writes one; the second, below, finds
    // it. Both must answer alike.
    expectMeant(loadCatalog(languages, dir.string(), cache.string(), folder), {{"Mieze", 1, {"\U0001F431"}}});
    const std::filesystem::path file = cache / "find-xx.cache";
    // Without this assertion the rest would pass even if nothing were ever cached, since each load
    // could simply read the XML again.
    ASSERT_TRUE(std::filesystem::exists(file));
    expectMeant(loadCatalog(languages, dir.string(), cache.string(), folder), {{"Mieze", 1, {"\U0001F431"}}});

    // A changed CLDR file is read again.
    write("annotations/xx.xml", annotations(R"(<annotation cp="🐱">Kitty</annotation>)"));
    // The new text is shorter than the old, so the file differs in size even if both were written
    // within one tick of its clock. The old word must be gone as well, or the new file would only
    // have been added to the cached catalog.
    const Catalog changed = loadCatalog(languages, dir.string(), cache.string(), folder);
    expectMeant(changed, {{"Kitty", 1, {"\U0001F431"}}});
    EXPECT_TRUE(firstResults(changed, "Mieze", 1).empty());

    // A damaged cache is built anew, whatever its bytes.
    std::string bytes;
    {
        // These are the bytes of the good cache that the load above has just rewritten; the
        // damaged versions below are all made from them.
        std::ifstream in{file, std::ios::binary};
        bytes.assign(std::istreambuf_iterator<char>{in}, {});
    }
    // Cut in the middle, just before the end and near the start, so that the reader runs out of
    // bytes at quite different points. Each round overwrites the file anew, whatever the load
    // before it left there.
    for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 3, std::size_t{40}}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
        expectMeant(loadCatalog(languages, dir.string(), cache.string(), folder), {{"Kitty", 1, {"\U0001F431"}}});
    }
    // The length stays the same here, so a check of size alone would not notice the damage: from a
    // third of the way in, every seventh byte becomes 0xFF.
    std::string garbled = bytes;
    for (std::size_t at = bytes.size() / 3; at < bytes.size(); at += 7) garbled[at] = '\xFF';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << garbled;
    const Catalog rebuilt = loadCatalog(languages, dir.string(), cache.string(), folder);
    // One side for xx and one for English, so the catalog is whole and not what could be read of
    // the garbled file.
    EXPECT_EQ(rebuilt.sideCount(), 2U);

    // A FIFO in its place, which no one writes, blocks nothing and is replaced.
    std::filesystem::remove(file);
    // Opening a FIFO that has no writer for reading blocks by default. The alarm below ends the
    // test program by SIGALRM after 20 seconds, so such a hang becomes a failure instead of a run
    // that never ends.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ::alarm(20);
    expectMeant(loadCatalog(languages, dir.string(), cache.string(), folder), {{"Kitty", 1, {"\U0001F431"}}});
    ::alarm(0);
    // A regular file shows that the cache was put in the FIFO's place, not written into it.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    // A cache that cannot be written is let be.
    expectMeant(loadCatalog(languages, dir.string(), "/proc/emojifind-no-such-dir", folder),
                {{"Kitty", 1, {"\U0001F431"}}});
}

TEST(EmojifindTones, Names) {
    const std::vector<std::pair<std::string, char32_t>> cases = {
        {"light", 0x1F3FB}, {"medium-light", 0x1F3FC}, {"medium", 0x1F3FD}, {"medium-dark", 0x1F3FE},
        {"dark", 0x1F3FF},  {"1", 0x1F3FB},            {"3", 0x1F3FD},      {"5", 0x1F3FF},
    };
    // The digits count from the lightest: 1 is 0x1F3FB and each next one adds 1, so 3 is 0x1F3FD
    // and 5 is 0x1F3FF.
    for (const auto& [name, modifier] : cases) EXPECT_EQ(parseSkinTone(name), modifier) << name;
    // A name must match whole and in lower case, and a digit must stand alone from 1 to 5: 11 is
    // not read as 1, and 0 and 6 lie just outside the range.
    for (const std::string bad : {"", "0", "6", "Light", "mediumdark", "purple", "11"})
        EXPECT_EQ(parseSkinTone(bad), std::nullopt) << bad;
}

TEST(EmojifindTones, OnTheEmojiThatTakeOne) {
    const std::vector<std::tuple<std::string, char32_t, std::string>> cases = {
        {"\U0001F44D", 0x1F3FD, "\U0001F44D\U0001F3FD"},
        // The selector makes way for the modifier.
        {"\u261D\uFE0F", 0x1F3FB, "\u261D\U0001F3FB"},
        {"\U0001F3C3\u200D\u2640\uFE0F", 0x1F3FF, "\U0001F3C3\U0001F3FF\u200D\u2640\uFE0F"},
        // Both people take it; the handshake between them keeps its colour.
        {"\U0001F9D1\u200D\U0001F91D\u200D\U0001F9D1", 0x1F3FC,
         "\U0001F9D1\U0001F3FC\u200D\U0001F91D\u200D\U0001F9D1\U0001F3FC"},
        {"\U0001F91D", 0x1F3FB, "\U0001F91D\U0001F3FB"},
        // No tone: as they are.
        {"\U0001F600", 0x1F3FB, "\U0001F600"},
        {"\u2764\uFE0F", 0x1F3FB, "\u2764\uFE0F"},
        // A family has no toned form in Unicode's list: as it is.
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 0x1F3FB, "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    };
    for (const auto& [emoji, modifier, toned] : cases) EXPECT_EQ(withSkinTone(emoji, modifier), toned) << emoji;
}

class EmojifindHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a directory under its own name, so what one leaves behind cannot be read
        // by the next.
        dir = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directories between are not created here: recordPick has to make them on the first
        // pick. Tests that write the file themselves create them first.
        path = (dir / "state" / "emoji" / "history").string();
    }
    void TearDown() override {
        // This changes the top directory alone and nothing below it, so a test that locks a
        // directory further down has to unlock it itself, or the removal may fail.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    // The raw bytes, where readHistory gives only the picks it accepts. This shows what was really
    // written, line ends included; a missing file reads as empty.
    [[nodiscard]] std::string contents() const {
        std::ifstream in{path, std::ios::binary};
        return {std::istreambuf_iterator<char>{in}, {}};
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(EmojifindHistory, RecordsBaseEmojiNewestLastBounded) {
    recordPick(path, "\U0001F44D\U0001F3FD");  // the tone left out
    recordPick(path, "\u2764");                // fully qualified
    recordPick(path, "not an emoji");
    recordPick(path, "");
    EXPECT_EQ(contents(), "\U0001F44D\n\u2764\uFE0F\n");
    // Only the owner may read or write the file. The mask covers the special bits too, so any of
    // those being set would fail the test as well.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    {
        // The inner scope closes the stream, and so writes out its buffer, before the history is
        // read again.
        std::ofstream more{path, std::ios::app | std::ios::binary};
        for (std::size_t at = 0; at < historyLimit; ++at) more << "\U0001F600\n";
    }
    EXPECT_EQ(readHistory(path).size(), historyLimit);  // the newest of 1002
    recordPick(path, "\U0001F431");
    const std::vector<std::string> picks = readHistory(path);
    // The two picks from above, the 1000 appended lines and this one make 1003, of which the
    // newest 1000 stay: 999 grinning faces and the cat at the end.
    ASSERT_EQ(picks.size(), historyLimit);
    EXPECT_EQ(picks.back(), "\U0001F431");
    // The oldest two dropped.
    EXPECT_EQ(std::count(picks.begin(), picks.end(), "\U0001F44D"), 0);
    EXPECT_EQ(std::count(picks.begin(), picks.end(), "\u2764\uFE0F"), 0);
}

TEST_F(EmojifindHistory, TwoRecordersAtOnceLoseNothing) {
    // Two recorders with 150 picks each make 300, well under historyLimit, so a missing pick means
    // a lost write and not one dropped for age.
    constexpr int perRecorder = 150;
    std::vector<pid_t> recorders;
    for (const std::string emoji : {"\U0001F600", "\U0001F431"}) {
        // Separate processes, because each run of the program is one. The child leaves by _exit,
        // so it neither goes on with the tests nor flushes output buffers that it shares with its
        // parent.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int at = 0; at < perRecorder; ++at) recordPick(path, emoji);
            ::_exit(0);
        }
        recorders.push_back(pid);
    }
    for (const pid_t pid : recorders) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A recorder ended by a signal counts as a failure too, not only one with another exit
        // status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> picks = readHistory(path);
    EXPECT_EQ(std::count(picks.begin(), picks.end(), "\U0001F600"), perRecorder);
    EXPECT_EQ(std::count(picks.begin(), picks.end(), "\U0001F431"), perRecorder);
    // No temporary file is left behind.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{dir / "state" / "emoji"})
        names.insert(entry.path().filename().string());
    // The lock file stays by design of the check: it is the one name allowed beside the history
    // itself.
    EXPECT_EQ(names, (std::set<std::string>{"history", "history.lock"}));
}

TEST_F(EmojifindHistory, DamagedFileKeepsWhatIsWhole) {
    std::filesystem::create_directories(dir / "state" / "emoji");
    using namespace std::string_literals;
    // The s suffix makes a std::string of known length; as a plain literal the text would end at
    // its zero byte. The lines are a good pick, bytes that are not UTF-8, an overlong line, a
    // character cut short, and a good pick without a line end.
    std::ofstream(path, std::ios::binary) << "\U0001F431\n\xFF\xFE\x00garbage\n"s << std::string(5000, 'x')
                                          << "\n\xF0\x9F\n\U0001F600";
    EXPECT_EQ(readHistory(path), (std::vector<std::string>{"\U0001F431", "\U0001F600"}));
    recordPick(path, "\U0001F44D");
    // Recording rewrites the file from the picks that were accepted, so the damaged lines
    // disappear, and the last pick gets its line end before the new one is added.
    EXPECT_EQ(contents(), "\U0001F431\n\U0001F600\n\U0001F44D\n");
}

TEST_F(EmojifindHistory, OversizedOrUnreadableFileKeepsItsPicks) {
    std::filesystem::create_directories(dir / "state" / "emoji");
    // The good pick stands behind 300000 bytes of one line. A file too large to be taken whole
    // must still give up the picks at its end, not count as empty and be overwritten.
    std::ofstream(path, std::ios::binary) << std::string(300000, 'x') << "\n\U0001F431\n";
    recordPick(path, "\U0001F44D");
    EXPECT_EQ(contents(), "\U0001F431\n\U0001F44D\n");
    // Root can read the file whatever its mode, so the rest would test nothing there.
    if (::geteuid() == 0) return;
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // The directory is still writable, so a replacement could succeed. An unreadable history must
    // not be taken for an empty one, or this pick would wipe out the others.
    recordPick(path, "\U0001F600");
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(contents(), "\U0001F431\n\U0001F44D\n");
}

TEST_F(EmojifindHistory, LinksStayLinksAndOtherFilesAreLetBe) {
    const std::filesystem::path state = dir / "state" / "emoji";
    std::filesystem::create_directories(state);
    const std::filesystem::path kept = dir / "dotfiles" / "history";
    std::filesystem::create_directories(kept.parent_path());
    std::ofstream(kept) << "\U0001F600\n";
    // The target is relative to the link's own directory, state/emoji, so two steps up lead to the
    // test's directory and from there to dotfiles/history.
    std::filesystem::create_symlink("../../dotfiles/history", path);
    recordPick(path, "\U0001F431");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Read through the link, this shows that the file it points to was updated; the line above
    // shows that the link was not replaced by a file.
    EXPECT_EQ(contents(), "\U0001F600\n\U0001F431\n");

    // A link that leads nowhere, a FIFO (which would block, writer or not)
    // and /dev/null are neither read nor replaced.
    std::filesystem::remove(path);
    std::filesystem::create_symlink("nowhere", path);
    recordPick(path, "\U0001F431");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Writing through a dangling link would create its target, so the target has to be absent
    // still.
    EXPECT_FALSE(std::filesystem::exists(state / "nowhere"));
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Open for both reading and writing, this descriptor counts as a writer. A reader would then
    // not see the end of the file but wait for bytes that never come, which is the harder case
    // than a FIFO without a writer.
    const int writer = ::open(path.c_str(), O_RDWR);
    ::alarm(20);
    EXPECT_TRUE(readHistory(path).empty());
    recordPick(path, "\U0001F431");
    ::alarm(0);
    ::close(writer);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/null", path);
    recordPick(path, "\U0001F431");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST_F(EmojifindHistory, UnwritableDirectoryIsLetBe) {
    // Root may write anywhere it owns: /proc refuses even root.
    recordPick("/proc/emojifind-test/emoji/history", "\U0001F431");
    EXPECT_TRUE(readHistory("/proc/emojifind-test/emoji/history").empty());
    if (::geteuid() == 0) return;
    const std::filesystem::path locked = dir / "state" / "emoji";
    std::filesystem::create_directories(locked);
    std::ofstream(path) << "\U0001F600\n";
    // Without the right to write, the directory lets the history be read but no file be created in
    // it, neither a lock nor a replacement.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    recordPick(path, "\U0001F431");
    EXPECT_EQ(contents(), "\U0001F600\n");
    // Given back so that TearDown can delete what is inside.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(EmojifindHistory, PicksRankFirstWithinATier) {
    const std::vector<std::string> inEnglish;
    const Catalog& catalog = catalogFor(inEnglish);
    // One element for each known emoji, at the same index as in knownEmoji; those never picked
    // keep their initial value.
    std::vector<Picks> picks(Catalog::size());
    // Sets the counts outright rather than adding to them, so a second call for an emoji replaces
    // the first. The emoji must be a known one, since its index is used as it comes.
    const auto pick = [&](const std::string& emoji, std::uint32_t count, std::uint32_t last) {
        picks[static_cast<std::size_t>(knownEmojiIndex(emoji))] = {count, last};
    };
    pick("\U0001F604", 1, 9);  // smile, picked once, lately
    Folder folder;
    const std::vector<std::string_view> happy{"happy"};
    std::vector<Match> matches = search(catalog, parseQuery(happy, folder), picks);
    ASSERT_FALSE(matches.empty());
    // Without picks the grinning face leads for this word; a single pick is enough to lift another
    // emoji of the same tier above it.
    EXPECT_EQ(emojiText(knownEmoji[matches[0].entry]), "\U0001F604");
    // A pick ranks only within its tier: the exact code still comes first.
    pick("\U0001FA7A", 5, 10);  // stethoscope: a keyword, heart
    const std::vector<std::string_view> heart{"heart"};
    matches = search(catalog, parseQuery(heart, folder), picks);
    // Five picks do not lift the stethoscope above the red heart, whose code is the query itself;
    // it only comes first among those that match less closely.
    EXPECT_EQ(emojiText(knownEmoji[matches[0].entry]), "\u2764\uFE0F");
    EXPECT_EQ(emojiText(knownEmoji[matches[1].entry]), "\U0001FA7A");
    // With no query: picks first, more often before more lately.
    pick("\U0001F604", 2, 3);
    // By now the stethoscope stands at 5 picks and the other at 2; all the rest have none and
    // follow in their usual order.
    matches = listAll(catalog, picks);
    EXPECT_EQ(emojiText(knownEmoji[matches[0].entry]), "\U0001FA7A");
    EXPECT_EQ(emojiText(knownEmoji[matches[1].entry]), "\U0001F604");
    EXPECT_EQ(emojiText(knownEmoji[matches[2].entry]), "\U0001F600");  // then Unicode's order
}

}  // namespace
