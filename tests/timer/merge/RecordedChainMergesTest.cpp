/*
 * Builds random merge cases from fixed seeds, runs each through the tree merge and compares a hash
 * of the outcome with a recorded one. For a seed, a common history of chains goes into the base
 * container, while the version and local containers get that history with edits of their own, and
 * the hostile suite also damages the data. The three containers are then written out as one text,
 * whose hash is looked up by seed in a table. The hashes depend on the sequence of random draws,
 * so adding, dropping or reordering a draw changes the cases and makes the recorded values
 * useless.
 */
#include "tests/timer/merge/ChainMergeFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Generated merges (fixed seeds): the three containers share a history of chains, and each device
// then deletes, skips, continues and starts chains of its own and moves its timer.
class RecordedChainMerges : public ChainMergeFixture {
  protected:
    // A record in plain values, so that lists can be copied, edited and shuffled before fillWith
    // turns them into real records.
    struct Spec {
        // The link holds the id of the record this one follows. The first record of a chain links
        // to a name such as k0 that the generated history gives to no record.
        std::string id, link;
        // Both are in seconds, and the start counts from t0, which describe subtracts again when
        // it prints.
        double start, length;
        // W is work and B a break; the lower-case letter marks the same record as skipped.
        char kind;
    };
    using Specs = std::vector<Spec>;

    // Lays records end to end on one time line, work and break in turn. A chain of three gets the
    // starts 0, 1500 and 1800 and ends at 3300, where the gap before the next chain is added.
    static Specs history(std::mt19937& random) {
        Specs specs;
        double start = 0;
        // Gives 0 to 3 chains. With 0 the history is empty, which is why the functions below check
        // for an empty list before they read its last entry.
        const int chains = int(random() % 4);
        for (int c = 0; c < chains; ++c) {
            const int length = 1 + int(random() % 4);
            for (int i = 0; i < length; ++i) {
                const bool isBreak = i % 2 == 1;
                // The number runs on across chains, so ids in the history are unique: chains of
                // two and three records give h0 and h1, then h2, h3 and h4, with the links k0, h0,
                // k1, h2 and h3.
                const std::string id = "h" + std::to_string(specs.size());
                specs.push_back({id, i == 0 ? "k" + std::to_string(c) : specs.back().id, start,
                                 isBreak ? 300.0 : 1500.0, isBreak ? 'B' : 'W'});
                start += specs.back().length;
            }
            // The gap is 0, 600 or 1200 seconds. With 0 the next chain starts at the very moment
            // the last one ends, so only the link tells the two apart.
            start += 600 * double(random() % 3);
        }
        return specs;
    }

    // Works on its own copy of the shared history, so one device's edits never reach the other's.
    // The side name goes into the new ids and links, which keeps records added on both devices
    // distinct: v0 on one, l0 on the other.
    static Specs changed(Specs specs, std::mt19937& random, const std::string& side) {
        // About one record in twelve goes. Links are not mended: if h1 is deleted, h2 still names
        // h1, which this device no longer has.
        std::erase_if(specs, [&](const Spec&) { return random() % 12 == 0; });
        // About one record in nine turns into a skipped one. Its start and length stay as they
        // were, so the records after it do not move.
        for (auto& entry : specs)
            if (random() % 9 == 0) entry.kind = entry.kind == 'W' ? 'w' : 'b';
        const int added = int(random() % 3);
        for (int i = 0; i < added; ++i) {
            // An empty list has nothing to continue, and the short circuit then also makes no
            // draw. Otherwise two in three additions continue the last record. The second addition
            // can continue the first, as v1 after v0.
            const bool continues = !specs.empty() && random() % 3 != 0;
            const double end = specs.empty() ? 0 : specs.back().start + specs.back().length;
            // A continuation starts at once or 5 seconds late, a new chain 900 seconds late. After
            // a record that starts at 1800 and lasts 1500 the end is 3300, so the new start is
            // 3300 or 3305 in the chain and 4200 outside it. A 5 second gap is enough to decide
            // between two branches, as the BranchDecision tests show.
            const double gap = continues ? (random() % 2 == 0 ? 5 : 0) : 900;
            specs.push_back({side + std::to_string(i),
                             continues ? specs.back().id : side + "k" + std::to_string(i), end + gap, 1500,
                             'W'});
        }
        return specs;
    }

    // Synced data as a damaged or hostile device may send it: absurd, negative and overlapping
    // lengths, starts shared, unknown or out of order, repeated ids, links that loop or name
    // another chain, and the records listed in no order.
    static Specs roughened(Specs specs, std::mt19937& random) {
        // Without this, any() would compute a remainder by zero. It also means that an empty list
        // uses up no draws.
        if (specs.empty()) return specs;
        static const double lengths[] = {0, -600, 4000, 90000, 3.2e7, 1e12, NAN, INFINITY};
        // The pick may be the entry itself or one that the loop has already changed, so a NAN
        // start can spread and a record can link to itself. The reference stays valid because the
        // loop neither adds nor removes entries.
        auto any = [&]() -> const Spec& { return specs[random() % specs.size()]; };
        // Each entry gets at most one kind of damage, and about one in seven is left as it is.
        // Damage builds up all the same, since the shared history is roughened once and each
        // device's list again after its own edits.
        for (auto& entry : specs) {
            switch (random() % 7) {
            case 0:
                entry.length = lengths[random() % std::size(lengths)];
                break;
            case 1:
                entry.start = any().start;
                break;
            case 2:
                // Moves the start back by 700 seconds plus zero, one or two days, so the record
                // can land before the history begins or on top of an earlier record.
                entry.start -= 700 + 86400.0 * double(random() % 3);
                break;
            case 3:
                entry.link = any().id;
                break;
            case 4:
                // Makes a repeated id. Links to the old id are left alone, so they may now name no
                // record.
                entry.id = any().id;
                break;
            case 5:
                // One start in four becomes NAN, which compares false with every number; the
                // others move ahead by about 370 days.
                entry.start = random() % 4 == 0 ? NAN : entry.start + 3.2e7;
                break;
            default:
                break;
            }
        }
        // A Fisher-Yates shuffle: the last open place swaps with a random one up to and including
        // itself. std::shuffle may use the generator differently from one library to another, so
        // putting it here could change the cases behind the recorded hashes.
        for (std::size_t i = specs.size(); i > 1; --i)
            std::swap(specs[i - 1], specs[random() % i]);
        return specs;
    }

    // Adds to whatever the container holds and clears nothing, so it expects a fresh one. The
    // records are added in list order, and the draws for the timer come after those that built the
    // list.
    void fillWith(KTPomodorosContainer& container, const Specs& specs, std::mt19937& random) {
        // The last value is the skip time, 60 seconds after the start. A shared record that both
        // devices skip thus has the same skip time on both, unless its start was damaged.
        for (const auto& s : specs)
            container.addChild(
                record({s.id.c_str(), s.link.c_str(), s.start, s.kind, s.length, s.start + 60}));
        const std::int64_t state = std::int64_t(random() % 3);
        // This is the end of the last record listed, which in a shuffled list need not be the
        // latest. A NAN start or length there carries over to the timer's start.
        const double end = specs.empty() ? 0 : specs.back().start + specs.back().length;
        // One timer in three, and each timer of an empty list, hangs on a chain that no record
        // belongs to; the others follow the last record listed.
        const std::string chain = specs.empty() || random() % 3 == 0 ? "timer chain" : specs.back().id;
        setTimer(container, state, std::int64_t(random() % 4), end + double(random() % 2) * 30,
                 chain.c_str());
    }

    // Links made fresh by the merge read "*".
    static std::string describe(const KTPomodorosContainer& container) {
        std::string text;
        // The children are printed in container order, so a merge that keeps the same records in
        // another order gives another hash. The cast below relies on the children being records,
        // the only kind fillWith adds.
        for (const auto& child : container.childItems()) {
            const auto& r = static_cast<const KTPomodoro&>(*child);
            // A missing link and an empty one both print as nothing. A link of 36 characters, the
            // length of a UUID in text form, is masked because a fresh one would differ from run
            // to run and the hash with it.
            const std::string link = r.parentPomodoroID().value_or("");
            // No separator stands between start and state. The text stays unambiguous for finite
            // starts because std::to_string prints six decimals: 1500 reads 1500.000000, and the
            // digits after that are the state.
            text += r.ID() + "<" + (link.size() == 36 ? "*" : link) + "@" +
                    std::to_string(r.startTimeStamp() - t0) + std::to_string(r.completionState()) + " ";
        }
        const KTPomodoroTimer& timer = *container.timer();
        const std::string link = timer.parentPomodoroID().value_or("");
        return text + "| " + childIds(container) + " | " + std::to_string(timer.completionState()) + " " +
               std::to_string(timer.roundIndex()) + " " + std::to_string(timer.startTimeStamp() - t0) + " " +
               (link.size() == 36 ? "*" : link);
    }

    // Runs one whole case and returns its text. It fills the fixture's containers without clearing
    // them, so it can be called only once in a test.
    std::string mergedCase(unsigned seed, bool hostile = false) {
        std::mt19937 random(seed);
        const Specs shared = hostile ? roughened(history(random), random) : history(random);
        // Each container has its own generator, so more draws for one device do not shift the
        // other's. The offsets keep the streams of different seeds apart as long as there are no
        // more than 1000 cases. The base generator restarts the seed's sequence, so its timer
        // draws repeat the numbers the history began with.
        std::mt19937 baseRandom(seed), versionRandom(seed + 1000), localRandom(seed + 2000);
        auto side = [&](std::mt19937& sideRandom, const std::string& name) {
            // The device's edits come before the damage, so records it added can be damaged too,
            // and in a hostile case they continue a history that was already damaged.
            const Specs specs = changed(shared, sideRandom, name);
            return hostile ? roughened(specs, sideRandom) : specs;
        };
        // Base takes the shared list unedited, as the state both devices started from. For the
        // other two the list is complete before fillWith runs, so the timer draws continue the
        // same generator after the edits.
        fillWith(base, shared, baseRandom);
        fillWith(version, side(versionRandom, "v"), versionRandom);
        fillWith(local, side(localRandom, "l"), localRandom);
        for (auto* container : {&base, &version, &local})
            container->configureChildsIdsArray();
        // The whole merge as the data tree runs it, with the rebuild that re-adds detached records.
        const bool merged =
            local.configureTreeItemWithVersionUsingBase(version, &base, ZKTreeItemMergeOption::KeepLocal);
        // All three containers are part of the result because a merge also changes the version and
        // the base: the chain merge tests find records gone from both. The leading 1 or 0 is the
        // merge's return value.
        return std::to_string(merged) + " " + describe(local) + " || " + describe(version) + " || " +
               describe(base);
    }
};

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2 to the
// 64th. Reading the bytes as unsigned keeps values above 127 from being sign-extended. std::hash
// could not replace it, since its values may differ between libraries and even between runs.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Sets both the number of seeds and the table's length. If it is raised without new entries, the
// missing ones are zero and those seeds fail; if it is lowered, the table has too many
// initializers and does not compile.
constexpr unsigned kCases = 300;

// What each case gave before the chain merge moved records in batches.
const std::uint64_t kRecorded[kCases] = {
    0xd855cdafbc285d1cull, 0xfc8e0c0618ce083dull, 0xd575a834f981809full, 0x5485cfd5ef403aaeull,
    0x33bbdab1b47d55aeull, 0xfba17f2de44f740aull, 0xe7a257fc8ce8c1a5ull, 0x38fcb759ec8ef102ull,
    0x4d7d260e2647bc67ull, 0x6d3fb5038c4ad40eull, 0x0cd71ea7c11c0655ull, 0xf9d507d377137fb4ull,
    0x1f5e2ef13a91a38dull, 0x5c3eefd94bb9a10bull, 0xdebc5406be630b9bull, 0x587c1a8c2cf22e6full,
    0x9b432eb2a428a794ull, 0xb77dd6a426c3e575ull, 0x93b6c7c000379975ull, 0x81ac33b92af7feedull,
    0x775e1aa9d8b4a9d4ull, 0xbe3c6bc96259de84ull, 0x99988f384e160a4bull, 0xd0cf643c4013d482ull,
    0xa62ccd9a76cfd89aull, 0xa449d173e5e63ddaull, 0xe12397883d0cf260ull, 0x9d2cd270ac96e2ceull,
    0x00d5297c28b82534ull, 0xc726a4e527b4da8eull, 0x239f96324d276c0bull, 0x291c1cec8584ef3aull,
    0xea82e5073af5b3b9ull, 0xc2c43dace63555abull, 0xd9dbc06faea896efull, 0x2437219d9e5fd405ull,
    0x3870081e6078035eull, 0xaa516c6e7c80f1ddull, 0x3e5b3a9943857201ull, 0x92b00730bad3074cull,
    0x63ffb087934bc769ull, 0x470cb0b465d43951ull, 0x0b2d1cf99445684dull, 0x7df39fcd59b8b454ull,
    0x4be90ac6c2e51a3dull, 0x384714e8aa8bdc8bull, 0x0dd187973449453bull, 0x00ce2d0a79b9f05full,
    0x4c37e078e2cac61full, 0x74d6b5264129dad3ull, 0xa60c5127f6e545a3ull, 0x0def116cf6761132ull,
    0x4e09f078ebb3c9bbull, 0x15ff1f1dc34cccfcull, 0x1454ab117b925a5full, 0x692fd83993553b5cull,
    0x3016f5ce49f88141ull, 0x73f3c5ba0b79b8fbull, 0xe23d1c799689b33aull, 0x5989f0c1bb5b150dull,
    0x2fbd918e19862382ull, 0x23c4e50825840222ull, 0x0a21612f16f47c2bull, 0x8991fe1db6aafacbull,
    0xf9da32b685acf71full, 0xca6b227f232229fbull, 0x3a12ce9ccc585490ull, 0x6200f4aa582ec893ull,
    0x45daf2ac8e0e3981ull, 0x974da1fa93af428cull, 0xe77b29d294044820ull, 0x0f58a1dae8e312e4ull,
    0xc02a59dee1b67439ull, 0x1fb9a1bfd4aa12b4ull, 0xadd67edeaddf1caeull, 0x6681e14c05ce3607ull,
    0x3b4a799d46fd621dull, 0xf960a3f1e032675bull, 0xe09a82331777c689ull, 0xeb9bf0aa28e7dcc8ull,
    0x104875a48c650f66ull, 0xd0e572c3c25ab3dfull, 0x08b1843588550795ull, 0x9826dce26dd6b9fbull,
    0x8212be24bbfcb781ull, 0x1a782313fd59017cull, 0x3b8a807803a3f0eaull, 0x592889272af9b30full,
    0x130e537698646165ull, 0x31493862011ec897ull, 0xebab354ae25abfa6ull, 0x417a712d21204cb3ull,
    0x6821fb5710cb70ccull, 0xd6d3e164c64fa550ull, 0x7874c2b5bfcf55beull, 0x4b81e372dd156631ull,
    0x34e1d16f5b353a6dull, 0xd42a5887edf02729ull, 0x42e71328390b4220ull, 0xd5be1d4e2babccdfull,
    0x14d45ae225bd3c44ull, 0x374b114a5e3a7394ull, 0x4aa0dadfbcea63dcull, 0xeccd5aca819ca033ull,
    0xee3a402f0395f973ull, 0x64250430657952b3ull, 0x8b36b651dd463097ull, 0x8cfe870c637a613bull,
    0x5d89692d9e619bffull, 0xa206c343cef7689eull, 0xfc0b73e6f8aca771ull, 0xf82f075cb4b3c01dull,
    0x4b5770d14cf1266bull, 0x5d0614701eb244b9ull, 0x8dcb071fae0fd64dull, 0x5f03fff947418041ull,
    0xa928023f66bca38cull, 0x63563033fa924b61ull, 0xff59d496c6472d08ull, 0x3352dd3053b1a894ull,
    0xca5b60bf39a1e427ull, 0x3aeb880daf1b9854ull, 0x75a0ea8a2627c582ull, 0x270a1d3c917458b8ull,
    0x7839a3a2f5575a2aull, 0xcdf0a7875b2d7e67ull, 0x3165fc15272c2803ull, 0x641e84131a2dc22dull,
    0x0ce60c38a4e074f3ull, 0xbc27330de8704b9eull, 0xfb31dbc7da03c048ull, 0xa44800201cdbd22dull,
    0x5f07e60086dbcae1ull, 0xd6e58ffad2be5120ull, 0x093b2d93739cde0full, 0x7fef0127aac7a1f6ull,
    0x4a7e740016f4da89ull, 0x175933f0860abf98ull, 0x6332381d0d06a919ull, 0xa0d3b7c3439a19c8ull,
    0xb143ebb0982c4767ull, 0x5491b97002f7a627ull, 0x05509815f41d2136ull, 0x718ab13006004599ull,
    0x3591dd5355a2150dull, 0xdb59ddf021d07442ull, 0x9af48b283230e85bull, 0xec565181a4684b9dull,
    0xcbbfee69783e7941ull, 0x137257953e9e8233ull, 0x1959e034cdd77a55ull, 0x224d7b3fdb0a9deeull,
    0xb4f70bc9a92a30e9ull, 0x49e5128678a1976aull, 0x1d595fea1f062902ull, 0x828ae4b6c198abcdull,
    0xd4d38b771a913337ull, 0x5ddfb1a368dbb149ull, 0x9600ff0b5734a785ull, 0x30c6fec18b8da121ull,
    0xc3803af1154459abull, 0x206820816f10b43eull, 0xa88378aa1668c7ccull, 0x23183a4a6be8034full,
    0x02f9f8dfe9e958cfull, 0x8fba8259fe1e1803ull, 0x57fa050cded9bb2bull, 0xada6518dcb46bd26ull,
    0x77c8e3cdc3eea1bdull, 0x373522020e12cb35ull, 0xdeec01aeb4fe6071ull, 0xf2d90693a4478e0cull,
    0xf15517ccc6741588ull, 0xd28056a6a7912dc0ull, 0xbc8bf9166eeb83b6ull, 0xdf55ff5a30cfb755ull,
    0xb9e4778ebf9613cbull, 0x7fc5917572782387ull, 0xd5c2d633c7b36438ull, 0x524baceb3bba10ebull,
    0x6972e3b1c6cab390ull, 0xe9406322b1e21b62ull, 0x997e380ee0a7c2e8ull, 0xf5da01c22dd968dcull,
    0x6a94df7e1f26d4a8ull, 0xb98c28454ee9cfb6ull, 0x952b4aa68dbb3ba5ull, 0x6fe89dc9124dd896ull,
    0xb32637c057ff8f32ull, 0xaf4e7b30bbd3f48eull, 0xf5a0405472ee0857ull, 0x23b4e95ce8f80e1bull,
    0xe217e60910d0a20full, 0xf27f322997368c49ull, 0xb2fb4e4a20fdcf6aull, 0x29bd3069d5af78ffull,
    0x9442424755a97336ull, 0xdf72020f7b1e4f6full, 0x6464946537bad49full, 0x73f752da998460f1ull,
    0xe3a146a72f1f5548ull, 0x4a1d154cde618c10ull, 0x733df40c1ddfd9ecull, 0xd9b2c7fd607c8cd7ull,
    0x46b33b1162b1a220ull, 0x6db0fb41c105f019ull, 0xf1f4d1b751993138ull, 0x812e9420c8a580edull,
    0x324d53a06a46d8d0ull, 0xcab4e2ff302a62e9ull, 0xf6455e6f0c642926ull, 0xacb89dd07b296930ull,
    0xd150ec77abec8c9eull, 0x74795883c21514ddull, 0xe3bcc32a8510b34bull, 0xd80a600832d7369aull,
    0xc7a8e20c82fce11bull, 0x9174131f702ba465ull, 0x6d88925f7a280a8bull, 0x86f9216d509f3f02ull,
    0x6765c8a055ffec0bull, 0x2847d41089a1ecf8ull, 0xf6f095c657fe97a7ull, 0xf1dbdd5444472164ull,
    0x21b7e85d1b391137ull, 0x6cfa214d4d1369daull, 0xd770937da0a73d1eull, 0xdfde9338a68b117dull,
    0x121c00c12308f004ull, 0xe4f056912e4bd086ull, 0x1163c82f523feecdull, 0x434773cade0ca4c3ull,
    0x5d053c4d166b2ba2ull, 0xf1896e8f54f1fb1full, 0x4ecdf2fb5730a9c4ull, 0xaa5a562ad60acbe0ull,
    0x9ef65500cf257da2ull, 0x13f1a0448d05f1dcull, 0x58692c0ef395d8c3ull, 0x8be0e2d7a9283d5dull,
    0x9beaf8c1b0e810d5ull, 0x4f36c7fb105ac001ull, 0xc9bef89a583e7358ull, 0x66a337ee8a63f6c0ull,
    0x92d278f98f2a77f0ull, 0x61f3dda1c8896ee3ull, 0xc7c08c4e52035d51ull, 0xa15486b21663a85dull,
    0xd0215192fec32bfbull, 0xc36f4af62ffa0553ull, 0xd578b2116aa7f501ull, 0x1758454d6282094dull,
    0x92ff16b6aa027677ull, 0x490c23d9b7f19980ull, 0x02842d9a7f6e2eafull, 0xeb09e9e43a6c252aull,
    0xb9715680b043393aull, 0x4b5d3bd60159df3full, 0xd49ee8c69f7068b7ull, 0x851b69d55bcde99cull,
    0xd01ae4d0ee2be780ull, 0x1fd01033126bc9c8ull, 0xe16b54d032411554ull, 0xa21fda7de87fcae6ull,
    0xa4776cfefad813beull, 0xae6fa5d07cb4a8beull, 0x84030cdf6e835e6eull, 0xe23dde7b3f625693ull,
    0x230a22949c75c418ull, 0x2753352eccc5b19aull, 0x6681e14c05ce3607ull, 0xeb37ad203e039d4eull,
    0xbee49fa56a680e4full, 0x86ce1fd37ecc6b13ull, 0x1332ee73ef9835f2ull, 0x8fac413aa9d0b33aull,
    0x898d8036430e6d4dull, 0x6688494d84157b84ull, 0x13b7f1f19a99d17cull, 0x679f52ff076a58b8ull,
    0x885a3e21110db18cull, 0x628d37c4dff960a7ull, 0x982caebb58a17f20ull, 0xd3c844f4d8b8525bull,
    0x9117406802998c81ull, 0xbfaa5293f4305a9dull, 0x9c0e719fe67c5447ull, 0x435609dfda6ca6c7ull,
    0x29318e5b0e716376ull, 0x5468b4d43e8b9e7full, 0x9ab0c6d9cb144f54ull, 0xf6bd87e67c3ada31ull,
    0xe4769405c3e4b7dbull, 0xec3ce12e1695d6d1ull, 0xadbc9e6d720ebd4cull, 0x327505dbcebaa7b3ull,
    0x1345c3b3f0cf9818ull, 0xb44c0537dc1c7401ull, 0x3dd638b42ca2952aull, 0x0a2fff3137e10da0ull,
};

// The merged case's result against the recorded one; TRELLUNE_RECORD_MERGES prints it to record.
void expectRecorded(unsigned seed, const std::string& result, std::uint64_t recorded) {
    // Only the presence of the variable counts, so setting it to 0 also turns printing on. The
    // line has the form of a table entry with the seed in front. Both suites print the same form,
    // so run them one at a time to tell their values apart.
    if (std::getenv("TRELLUNE_RECORD_MERGES"))
        std::printf("RECORDED %u 0x%016llxull\n", seed, static_cast<unsigned long long>(fnv1a(result)));
    // This check also runs while recording, so changed cases fail in that run too. The text is
    // attached because a hash alone cannot show which record, link or timer value differs.
    EXPECT_EQ(fnv1a(result), recorded) << result;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base. GoogleTest creates a new fixture
// object for each seed, which gives mergedCase the fresh containers it needs.
class RecordedChainMerge : public RecordedChainMerges, public ::testing::WithParamInterface<unsigned> {};

// The seed is also the index into the table, so entries must stay in seed order.
TEST_P(RecordedChainMerge, GivesTheRecordedResult) {
    expectRecorded(GetParam(), mergedCase(GetParam()), kRecorded[GetParam()]);
}

// Range leaves out its end, so the seeds are 0 to 299 and the last one still lies inside the
// table.
INSTANTIATE_TEST_SUITE_P(Seeds, RecordedChainMerge, ::testing::Range(0u, kCases));

// Counted apart from kCases, so either suite can grow without touching the other's table.
constexpr unsigned kHostileCases = 300;

// What each case gave before chains were read lazily and overlaps bounded by the longest possible
// record.
const std::uint64_t kHostileRecorded[kHostileCases] = {
    0x5a55478a4aece54eull, 0x807c58b99fa41ed8ull, 0xd575a834f981809full, 0x63094ca8c8384c30ull,
    0xd7571ea9eb2abec4ull, 0x34f4291fb075ae09ull, 0xf2755ee34e6b7fb1ull, 0xf9b2960c8586d1daull,
    0xe8dcbe50075175beull, 0x6360b1d8d177f6eaull, 0x4110fb6ba69eab7full, 0x6e841aff1995f822ull,
    0x8d7792dbe3ba274aull, 0xe4e720b99b691a90ull, 0x266394ef1d53840cull, 0x587c1a8c2cf22e6full,
    0x47fe7a5ddedaaeb2ull, 0xf17b70817e9abc7eull, 0x85fd09347d24cfaeull, 0x3dc2d5b545458857ull,
    0x9d1c6f36ee57704aull, 0xaf28e26300e7a76cull, 0x09e431ce04b0a32eull, 0xe3fc95ce5e13a708ull,
    0x00f633363e607fb6ull, 0xac125946d33230f4ull, 0xa2717818da77f36eull, 0x95ab2630e5b86b61ull,
    0x833acf8c2f73526dull, 0x878979cfa46b1dadull, 0x550d0c56a4a92359ull, 0xf2a0cceb41a5b238ull,
    0x2bed2a4bc293bf15ull, 0xc2c43dace63555abull, 0x9101a285da79b94aull, 0xd5d3a93cd79d1d69ull,
    0x05aa2b9e5978dc8aull, 0xe57d0e87c866a211ull, 0x416f815e085f8f5dull, 0xbbb3364badb73227ull,
    0x3258ff4b8adaddcbull, 0x1c81aab5e0599a81ull, 0x26497ac9f12433f9ull, 0x7df39fcd59b8b454ull,
    0x4d3b7db79ba98ed9ull, 0x01da31333f2ab03cull, 0xcd5af6623ac1ce64ull, 0xc47c4feb814b8d7eull,
    0xd9e85721eb2ffbf2ull, 0xde54ec048a35f01eull, 0x34747b3825d15633ull, 0x08410a46ca07ca8aull,
    0xa7b27750b79b7962ull, 0xba933f325c71c907ull, 0x4b8d7c361d938420ull, 0xf801ac05afd4a186ull,
    0x59820e3f2738e07aull, 0xd632b259b956a4d9ull, 0xb1d6be20561a5659ull, 0x0e5f13e577a3e3cdull,
    0xb3d015d1f56fee88ull, 0xb7b10594b10cc859ull, 0x60128124b99be9b7ull, 0xb6d4c472562a1bf2ull,
    0x3508ac2fc438b57full, 0x1e7c9cb63a92e6d6ull, 0x404a1e7b473ef845ull, 0xfd444a5c8f7e911dull,
    0x8588cbac065df5c5ull, 0x6b56954f10a04b54ull, 0xb0b8f9457ce27adaull, 0xd1fa10073fca21e8ull,
    0xc5c8c8f3a781d619ull, 0x54f72e8f26a2c3aaull, 0x2ead41fbc83d8319ull, 0x6681e14c05ce3607ull,
    0xbdc63e00eeee7c97ull, 0xb9cebad13bbafe0full, 0xbdc6a020bdf250b7ull, 0x03d50857d60135ceull,
    0x424eb5ff49128371ull, 0x3ee064e1d42d580full, 0xfa0eb4b31372968cull, 0x972c3e2344859313ull,
    0x94d89835e4df8ddbull, 0x8723d8ebf568974eull, 0x879c0e88537b41cbull, 0xe06960277d945c66ull,
    0xde93652db49909c2ull, 0x938e9ed7d297febdull, 0x730637c60ed014afull, 0x2eab4d7a5dcbe934ull,
    0x955a6be91bb88511ull, 0x2867e6ce58e30a6dull, 0xa17270da52d5e273ull, 0x6caa42f949fd6d07ull,
    0x4e50ccdb3cfffc0dull, 0xebca538f549407a5ull, 0x83c782d5339162d4ull, 0xff4d557311ab5d94ull,
    0x4230829a831d1bfaull, 0xe6e9134d0faa553dull, 0x4aa0dadfbcea63dcull, 0x754d112cc0461c4aull,
    0xa3342f55948675acull, 0x38c46854869972f7ull, 0x7ce5f7c0af2d2febull, 0x40a1926c5225d92aull,
    0x96847d0732c5de44ull, 0xb1b1dd40befea13full, 0x33f01de8e56b0d64ull, 0xaaa50ac51bd0ad98ull,
    0x2e3df4b921084003ull, 0x7dbb64b85ea64f82ull, 0xdd109e519b87d572ull, 0xe7e727cafc7c6572ull,
    0x3f4f179675b61db4ull, 0x748d6d6018d161f1ull, 0x9ca50219120454beull, 0x3b1be35debf6ddabull,
    0x84adfa99371ab277ull, 0xfa4884ee67b22253ull, 0x72ee188f46ee2920ull, 0x7c7ec2eb2d95c88cull,
    0xa4b830c5388955f1ull, 0x14dcfa4cc96bb552ull, 0xab3b6632452b69aaull, 0x3a25d956f263b001ull,
    0xb8df9b45fc04b702ull, 0xa49eef8cf05f23fbull, 0xac71568224c49629ull, 0xb218b630e7b8c23cull,
    0xcaef34a160f20485ull, 0xf3662b073cad54f0ull, 0x08b1eb453141dfddull, 0x3c0ed80bf7764769ull,
    0x1578343600022577ull, 0x117bf1cc3445f7a4ull, 0x9d91ca809bb77a78ull, 0x80ac9c109335c0a3ull,
    0x60963449d913a337ull, 0x0fcec782468dd7d1ull, 0xe2b1c4e2c280ec59ull, 0x93fc50a59a259649ull,
    0xa75b1330f05a41d5ull, 0x088b9538130fc4f0ull, 0x02a1b026577e5b42ull, 0x0cfbb6e4f6efb2abull,
    0xf39cb462b59696feull, 0x4366befcc312c641ull, 0x1de81d66a3b7af45ull, 0x857416fccee3a0cbull,
    0x8b3dd745cdcd58c6ull, 0x54b7c49bfc60992bull, 0x5234e1e238503ce9ull, 0x828ae4b6c198abcdull,
    0x4874c2250b15bed7ull, 0x1faee2b9ff93f68eull, 0x0288f3a7d5ec34c3ull, 0x58e74dd6913690a2ull,
    0x3ea911b126c330feull, 0x5a6ebc2cd74739a4ull, 0xbdef8a0658c23f94ull, 0x4310d6df65c74a78ull,
    0x02f9f8dfe9e958cfull, 0x897f8a6161cd338bull, 0xaca06c50f5c8d0f9ull, 0x4dd977283ff5ec19ull,
    0xc20bc8c9518eaee4ull, 0x983a9cf32c6c5dafull, 0xac2b6da6617e523cull, 0x7d4d2c98b638e63cull,
    0x6ef3e7a8e344ae61ull, 0xe90517b71bd0c1b0ull, 0x341149f65f0349edull, 0x69c16c2861cc8eedull,
    0xb9e4778ebf9613cbull, 0x73d1db012a7aa46bull, 0x841f3460c40402fdull, 0xd0436b8ab13efa02ull,
    0xebb5d0598ea4fa12ull, 0x796c670b4449e57bull, 0x2b45a418d826a388ull, 0x21ef6daabd213711ull,
    0xc8fd8eb091e92d3bull, 0x08c141a6800502faull, 0xcd83a93a3ec5d3cdull, 0xe7f77f58e4a1b759ull,
    0xdaedbf1c50eaa982ull, 0x10704e6871381401ull, 0x95e9ebe58760abbaull, 0x03ec03c73ac6dec1ull,
    0x4c57c52569f6b411ull, 0x6d869886761dc5f6ull, 0x64ee845bdb42a43cull, 0x70c804f3247d81f1ull,
    0x9a528c7c3c003ddfull, 0xf657530f38891e3full, 0xaf6d7375a44101beull, 0x4d78ffe2e176e5b9ull,
    0x0959de4fcd1f772eull, 0xe08cfd0d03db27f0ull, 0xf88d3019dd9dddb7ull, 0xb46e6249f07ca9a1ull,
    0xb3aa023796ed2394ull, 0xc31565a88cdd4b19ull, 0x211c3883eca54a78ull, 0x15f9707093a1bf0dull,
    0xdb7fc197223e9ffeull, 0x4314ea035a555bf9ull, 0x0c6adc763a8f879cull, 0x7fe5c3e28e0fdf56ull,
    0x086d2f946edc3e76ull, 0x03f2b35bb583e598ull, 0x43f791b8faf3970eull, 0xbf41da52ff373691ull,
    0x78207790bd360b31ull, 0x3925e74645a96d6eull, 0x5226812650001966ull, 0xad9697d2f8d556d3ull,
    0x53f28a0b50dc3b07ull, 0x19ce5df3291c00afull, 0x72e0b07728d434c3ull, 0x51d2dfe0451862b4ull,
    0x50abbe36e9a7f8e9ull, 0x166e349c09cfeb7aull, 0xb84b0cc18cc53615ull, 0x5ec2ec542caf61cbull,
    0x8be869198e19ea41ull, 0xc19768e106559c6full, 0x52c04ee37c896b17ull, 0xdf17e8b1e880c530ull,
    0x782a10b11647244dull, 0x70727208c81417e0ull, 0xbd3a63e19b20017eull, 0xb3afdbc69f7a24efull,
    0x542f363918b424f6ull, 0xfe5a9fca07430825ull, 0x3473111c8e3e24c3ull, 0x8be0e2d7a9283d5dull,
    0x9edc366579a2213dull, 0x22fd42e4c92f29d6ull, 0x79611a640f179191ull, 0x42c7a7c6ea0adbf0ull,
    0xec4787dd086fed36ull, 0x52961d4002d4188bull, 0xc442fc4d8a78853aull, 0x2bf4858c333c5014ull,
    0x8896a634b30e8e8dull, 0xc36f4af62ffa0553ull, 0x6fb81c89036ce950ull, 0x88c23b03e1c83271ull,
    0xd50da6971abb4310ull, 0x78a474dbafd94fecull, 0xa5f102c3cf04bf32ull, 0xeaf51d9a29d5e1d4ull,
    0x085678537070e75bull, 0x037fa70cd2f954f3ull, 0x6700288bb0ebdbc6ull, 0x851b69d55bcde99cull,
    0x952cd83acdee0395ull, 0x99fda53716cb2502ull, 0x993c654438ee1eecull, 0x70e6cb97d8ff9de9ull,
    0x7230d818a99c47e7ull, 0xd3b3412cced57016ull, 0xcf22839aa3ba5ea0ull, 0x30f4473492f538f4ull,
    0x333af62c8c61588aull, 0xda301d815014f377ull, 0x6681e14c05ce3607ull, 0xf195a6a4fbd562e5ull,
    0x775499f063966ea9ull, 0x9afda07911465f1full, 0x60f063e0c11d3ef3ull, 0x6f57df29732da447ull,
    0x190bd69997da770eull, 0x23b5775e1eb33a07ull, 0xe58972437d9946aaull, 0xb488a9ea2cbc7c4bull,
    0xa79faf4447b5e78bull, 0x628d37c4dff960a7ull, 0xb020da054ed14015ull, 0x1c6f51bfe02b6c1dull,
    0xbf4a09b83a32acd7ull, 0x600912825c0f275cull, 0xcac6c9d3406f263bull, 0x1bf0014415be4cf9ull,
    0xf686e4d646f3c641ull, 0x70c72ce311a5c998ull, 0x6ed523d34dc5783aull, 0xe6116ed3c2be9fdcull,
    0x5f411593f9430e0eull, 0xb0fd56bf7ccb7d76ull, 0x74bec16a6bf227a4ull, 0xc0ccab4ba7cdc2cbull,
    0x1345c3b3f0cf9818ull, 0xda051fb6e4495757ull, 0xe346e69dfc08553bull, 0x077c875aa92352b6ull,
};

// A class of its own gives the damaged cases a separate suite name, so they can be filtered and
// recorded apart from the plain ones.
class HostileChainMerge : public RecordedChainMerges, public ::testing::WithParamInterface<unsigned> {};

// Starts from the same history as the plain case of that seed, before any damage. Where all three
// lists stay empty, roughened changes nothing and both suites expect the same hash.
TEST_P(HostileChainMerge, GivesTheRecordedResult) {
    expectRecorded(GetParam(), mergedCase(GetParam(), true), kHostileRecorded[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileChainMerge, ::testing::Range(0u, kHostileCases));

} // namespace
