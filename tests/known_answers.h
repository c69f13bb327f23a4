// Blocks of the random source's stream computed outside the project, with
// OpenSSL's AES, so that a fault shared by every kernel (in the key, the
// counter or their byte order) still shows. The key is the seed as 8
// little-endian bytes followed by 8 zero bytes, and the plaintext is the
// block number as 16 little-endian bytes; for seed 1797811200 and block
// 65537:
//
//   printf '01000100000000000000000000000000' | xxd -r -p |
//     openssl enc -aes-128-ecb -nopad -K 006c286b000000000000000000000000 | xxd -p
//
// The seeds have all-different bytes, and the blocks reach past 2^16 and
// past 2^32 (the counter's upper half).
//
// kKnownRuns hold 34 consecutive blocks from an odd start, two runs for each
// seed: one across 2^32 and one across 2^63, so that every lane of a vector
// kernel meets known blocks at even and odd positions. They came from the
// same command in a shell loop over the blocks:
//
//   le() { printf '%016x' "$1" | fold -w2 | tac | tr -d '\n'; }
//   for i in $(seq 0 33); do
//     printf '%s0000000000000000' "$(le $((first + i)))" | xxd -r -p |
//       openssl enc -aes-128-ecb -nopad -K "$(le $seed)0000000000000000" | xxd -p
//   done
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mcpi::testing {

struct KnownBlock {
  std::uint64_t seed;
  std::uint64_t block;
  std::string_view ciphertext;  // hex, byte 0 first
};

inline constexpr std::array<KnownBlock, 9> kKnownBlocks = {{
    {1797811200, 0, "042cf1b62af9116f277879ee5fb1479a"},
    {1797811200, 0x10001, "2ac9eecaf1c1419908764b0b01698531"},
    {1797811200, 0x123456789, "30d14fa499f0c0e1fa57e834f1d9aad3"},
    {0x0123456789ABCDEF, 0, "2e7ec3f16170ba878b4d4e3c01cf08d1"},
    {0x0123456789ABCDEF, 0x10001, "8106c7feaf97a84497f51dbd57a07771"},
    {0x0123456789ABCDEF, 0x123456789, "93340864e9b484de6ef2c68cdb92bd86"},
    {0xFFFFFFFFFFFFFFFF, 0, "84be19e053635f09f2665e7bae85b42d"},
    {0xFFFFFFFFFFFFFFFF, 0x10001, "b21e4c04c0325ff13223da3d28021415"},
    {0xFFFFFFFFFFFFFFFF, 0x123456789, "a59a400f654a770421af12fa2e570b0f"},
}};

struct KnownRun {
  std::uint64_t seed;
  std::uint64_t first;
  std::array<std::string_view, 34> ciphertexts;  // of blocks first, first + 1, ...
};

inline constexpr std::array<KnownRun, 6> kKnownRuns = {{
    {1797811200,
     0xFFFFFFEF,
     {{
         "99e3420615fef728403cd276635c492b", "120dfa18f2ea7661a3bb6baeb69d7cf6",
         "c2f7f2d7758efe41ff00db3b745a229f", "2849efbd25cabd556b43e1234f699f89",
         "de705a089d4628147cb902f2c767dc90", "f0db46e11760993d4a006c8e334543cb",
         "5551309cf351ef248308024b23b6eb75", "cfa02ff7d5ebddeaacf10d4d2d95819b",
         "6bb306f76ba0a72bc88b7a032ef29552", "7eeba9fb468d0bc464a60c6e3067db7b",
         "51e4f4f6ea6b32d54fc11ad72193c6dc", "5ae5b3c4d9e7d213f300c6be0beaad32",
         "b1cfe8daafc10166dd5be87f52d2a0a3", "7edbe6659413e5057be8f953a9d32a00",
         "bb04141ad3e1b836c492361af71f0754", "53c0bbcfe069e0ebffb666033472503c",
         "ca9be3fc6746be34fa0331ac0571a53f", "affe355ace6d99885520824045e4da74",
         "eff59d32f6aa432e9ab45cf45ab28ad2", "c8e5e8048a1252509cea6db762bb7255",
         "f49537fa053c26561554c1e011e7fbd0", "67e99aa6c74b0104a9758af67eead179",
         "87475ba461632b99826996830d2e9f6c", "7777b7f418e07a3de26ba724689c3c18",
         "a7ccb4640bc8ba0d677f4e48c65071bd", "f0f1336bef1f343ef4dfaaceca1bd685",
         "b4e085b47e525cd5949d55c6219e9066", "72f4519f3519f6e1cff416f4f3c75e50",
         "4f14af77d6dd89cd868a1108fcde9ace", "0d8918e91a8cd94eb97c9ee1950b494f",
         "bf4ad7671f2cf0e6e9c40ce9fb654a31", "19a44eefce58bbd01e3082295658eb26",
         "bcd14ea3a4cf081c2f9d2b0920171c36", "0415a76e5f4b5c01ff4141177e385f2a",
     }}},
    {1797811200,
     0x7FFFFFFFFFFFFFEF,
     {{
         "3e89788211479bfbdebf8f364e085737", "6111fa9905139938338760aafcdc355d",
         "7f8d0dd3062e71058c4dbc803839015b", "be32f825c747adb2083b44536d8bbfd7",
         "6a3871ae7b8fca8092f77eebca301a63", "610180f667fdb509bccdc251d5e353cb",
         "f7ce7aab017458184dd2a59f8800327b", "ae96307feac49b455eabb0fc6ed46190",
         "aa7e2bc3e71cbc71b5e3e0a3c9ab7fdd", "49e51913b67e3c554662617441f1e3a5",
         "7dabb89103c7988dd8705a42ab74a36d", "b0b807233243af8eb72e5b0fb73494a9",
         "0847a2a8ab5f0b932a42b763de11e4ea", "9e537325b87b1419d84930abec1587f8",
         "acb7c77275d139e287c4ee9480c934bf", "3bfb1aa68b28defc39bbb55fa264f635",
         "c271963c640828cf718265e02ad2414a", "e1ed36df858b72669ef5245819913ea8",
         "6879439383f3c22387a2f99391dcab95", "9b26be0e43b887378c5e4c1a6cd0b101",
         "243d1579f04f38bef91e8fe0a97c9823", "98980965ceee805e8accd57a923fc47d",
         "c801d9184bb85327ca3c8d0b1b2a81ba", "c7b7387db2a4616b4a4dd69f544c41be",
         "b3ab6424fd2cbc51f3abc557c5e57dee", "2300e0df6f5637e2d425e895b71f1622",
         "deee7b0ef9e2296eace564e4b6182c42", "44097cc12c9d4e2062dde34985d6843c",
         "4db14f01ccd3d0058f591dc5a11a111c", "924b8a5475bfbd228ef0cac73902fc00",
         "1d4b03db678470c97c50fd0278ec79d7", "f35aa26a7d42acdfe556d652bf19fd18",
         "2af33883a804e7a045fe866d21d0018e", "650169a7518335e49773c4646124c481",
     }}},
    {0x0123456789ABCDEF,
     0xFFFFFFEF,
     {{
         "5cdf11773de769863dd27ad4e46875cc", "69f74721f7fc2b7c14f5a44d73039214",
         "aab3b3f53a9a73aa187ed21a7c24da80", "2d9b2399809f672d34b7ba8a4675f393",
         "6a2b45b76358761853521fef75a5eb7e", "006145758046719995fddfe4b870e6e0",
         "c54d7d0fb3055d3851e406786148a3df", "a1bbdfcba2e200b006019347639e644d",
         "1dafae04f0874f816a5a384864af53da", "7b5cd680f4b369d7e9721f59e93031ce",
         "d10b43285844226ff6ecec858e8c8525", "1032186600d6115fd032ebe1b69b45cd",
         "aaf4285b38fe3bbcd8b1e7d490bb5d11", "d2d015a29011942fb290c369726f012c",
         "9ff963f64b4c2496231fb7b0df2a88d9", "432dccbb520686c30d9072fb42d0422f",
         "a913406b640820c15aeaf29bd6247df2", "a86310a546b936521b8263ef55f0d683",
         "af16cfdde721defe443bdbc321ab6556", "79f47b0200ea1db7cfa1435547b98219",
         "14fd135838e92288b65595c45d345900", "0abca633abf9de81d874ebb510d4f3aa",
         "f733ffdc5c9a2d474b614adbf32a6fc6", "d9ab7b1f970e15fa39b44da55ee252b3",
         "21cf51319720d0fb0345d19fabbc871c", "c3781dd06b4d4217f3a4c38d7faabe0d",
         "6564dbc02a1dd7bb35b74501948f0c88", "deb6f81ff0e45f18f755506c3cd0ba56",
         "638f8d93cd28189f6da3cc40080c1808", "84a81ecc079e7d7872751d32cdcd9a4f",
         "c3dbbdab34531ae309f25295c09a6035", "a13617623172275c4d92895bcca4c054",
         "0dce15bff7563d8bce5d2b35811ca278", "140b602547c6abe20db3b27479b419ea",
     }}},
    {0x0123456789ABCDEF,
     0x7FFFFFFFFFFFFFEF,
     {{
         "fc1c00c43f4ff9bea338f5d0cde3d385", "2ac260a1dc6549b841f3187714810139",
         "64a3f0662f6a6716e530e629a62b8009", "109b7ec393efca4076f88bb9a3520660",
         "40004b4c6a97638843a84e700428fdde", "e9dccf89c37dee8b65dcdbe5e33f2370",
         "cfbe9fea428f8686a927eab7470e781f", "09ea5b01736ad01e40f57d4aacf87606",
         "24310e8b47b265d27a9df2530014c358", "06bed4642280f95febd723d604e9bf1d",
         "0dc9d6ab76d535255d5dc71a2467fc8a", "c3a1c209c46fea80f28b22e9f1bbf795",
         "bc36f5673fe9daed06844b8379f9791d", "047ea7c6d5f365a89bbeb33033f33bf6",
         "8b648a2aa05633875c076c0082b10f61", "7c9fca2a1148407710fa69cfa45bf92e",
         "03adc0d2c5190ae8c4d0d062e8069329", "849a3259773feedb9e791711776c8b78",
         "3ce19c7259a2ccaca29c6cac43450f92", "6852f9bac8de85dd89103402afabc954",
         "8af516a3946ae58d1978425be472b9b4", "24fd5c17cb3e22e663f4d324c4f8b2b7",
         "947dab55b4cc7d1a0a115f709e72792e", "0fcd4446513e0fd3c9673ee5cfc420e3",
         "d6b2fe8067cf4ea1555ff9fdbd3d3cf5", "4b3b74e7762cb4544968cfcbce2d58c0",
         "5f1395ae0cc9d8305f4ab6fd8332d40e", "9f7eda2cdf1f34ecbaae24bc7cf0365f",
         "a8e9c9fcffc444ca194ee64043bcb4d8", "ce98ebfabf8eaaecf7e9454c50a8187a",
         "cb635d7b183ce1a1f7a8a36e745848ba", "bb4a088072ac4a6433b29828e2b9ab49",
         "2d4e380adac75c859ec249af1f078073", "80b68c0dc9f71e743c9f8e94622348c1",
     }}},
    {0xFFFFFFFFFFFFFFFF,
     0xFFFFFFEF,
     {{
         "b08d8fb94983818fb780f3945f2bdf03", "8fe0b13ef4707d9686891133ca0fe70d",
         "6f5fd1e929ce4ecdc73348c3a8093d54", "47f235456d18ee5f73afb1d7b921cb06",
         "a3696c2754422427ae3c870fbffd9a99", "cb4bd32aebc66118051bfdeeb23f9dc1",
         "ef39f059a8d61623969cff668957d671", "535f6070c0009a88f66a0dd88a174886",
         "7f25fdda612ec6645b3f3b357ff67a4d", "6e2396db1a92b1b52b7717a031db3454",
         "a53915f2647a157f822b47b03fc3695b", "1ed8708ea11a1e9dc755551b5839b7aa",
         "f98e7f3fb9ff0c7e561e3a1a271d675d", "4cf33e99c47dc77d14a2e77c583cca36",
         "688c68008cbf624fc5f22b6dd7aa7a8e", "c0415c3836ab261c6a3c279c76b392fa",
         "7638502b5412a3190af44ce41cc64c7e", "642f9c708a35a3e9b6a06298b0872ac9",
         "6d13d5b59ebbcc7a133579d30c03e7b6", "da0e252dacd2a644c459e7100c394c88",
         "2172959ce8a5a30fab1bb8eaba257f09", "f4e2e6ecdfdc44194721f41d6519b712",
         "80d33159cb79b03343bea694d3493d1a", "80d8acef5af831d18040fd613316c94a",
         "6caeb3b3a2ffc7f672c467b1aba7c7cb", "b1ef8866fdc35168e6f811e9460e488f",
         "dd46342a2fe16efa4203d507a0f822f0", "18ca8ebcee063cefcb9f60ce30da8def",
         "db18c830dc7e009537913d0225dcf36a", "ac3ac2af0e22f15f923a014049ff4ad7",
         "1f4cd19edf3a505e073e4547c44c42df", "760d4b0d6f22e9616d427f1b0d7910ca",
         "3a342b650f7e3c9be6b44f2ba8d56aff", "3debbdb82311bff563bcd07277c93eb8",
     }}},
    {0xFFFFFFFFFFFFFFFF,
     0x7FFFFFFFFFFFFFEF,
     {{
         "5f1d114238f8d0969912fe4902518595", "716db0547124f977dc0af1361e7b7148",
         "56be7140fdad53e8abeb8d7e78881359", "1ad2dc81ba6bd33d194990202521a1e8",
         "25bb63a009671a90fcd8ad3411a69090", "6f20dc761261e4b43f97c8a2997f2d89",
         "fa706e4080b1f57c30e7f5def595f7a7", "e323f5a1724cb6180a1aa29e9085e909",
         "700dc90adbfbbb883847973ab2a2889f", "8d9444242fe9d6f20a7fe15a3f342c0e",
         "1498ac63596d6c2f8fd1d484f4a6f766", "f829ebbb5621f1b3bfdf49947ca0667c",
         "17fb834fd8dba7a7942f3b9a9a73e13f", "e77e5a288b325ff9479e79b9f87a293f",
         "ab7b799d51056575b260453f920ea238", "56ab7e9b3e520265193eb7d24ae497a8",
         "78f30b6703300f7b982b6e97f5a6b99b", "2d84b1ec013f91e1250b70de7e6ce62e",
         "4b8c58713fae7f1aeb508228f8d06537", "b76990228aefc31b3752b87f34d63bbc",
         "8508662cdf8e6889e811e79130a0e8a9", "e8168ccfcfa0bb6faa93ac946e41a7f0",
         "c97207ec35f6bc015463b65eef77040e", "a72a0c6cc96b054ebca1ed035184893a",
         "ecef8e4bb95fb84a6e500071210ff51b", "04080bc2022d645805cac92a80143266",
         "ba5752b5196a44eedbf8db91486775ce", "18f1856e976b5cbcd78c59ad4672fc4b",
         "c69d406fc7a5c292dfb9028bd79c878a", "d55d47a72d82ffbacb437ddb427be560",
         "f2a056c9aaf0a9fca96989469277c1bf", "3813990f1695ac1c0faf6ea2adaa7bb4",
         "6b1b9855c563868312291b03ecf91a2d", "0424d205386853fd7fea363706af5880",
     }}},
}};

// The eight draws of a block as the stream defines them: the little-endian
// 16-bit halves of the ciphertext, with the top bit cleared.
inline std::array<std::uint16_t, 8> draws_of_ciphertext(std::string_view hex) {
  const auto nibble = [](char c) {
    return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  };
  const auto byte = [&](std::size_t i) {
    return nibble(hex[2 * i]) << 4U | nibble(hex[2 * i + 1]);
  };
  std::array<std::uint16_t, 8> draws{};
  for (std::size_t i = 0; i < 8; ++i) {
    draws[i] = static_cast<std::uint16_t>((byte(2 * i) | byte(2 * i + 1) << 8U) & 0x7FFFU);
  }
  return draws;
}

}  // namespace mcpi::testing
