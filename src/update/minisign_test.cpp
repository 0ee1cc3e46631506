// Release signatures: both minisign forms, the key id, the trusted
// comment's global signature, and files made by the minisign tool itself.

#include "src/update/minisign.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/testing/temp_dir.h"
#include "src/update/release.h"
#include "src/update/testing/release_files.h"
#include "src/update/testing/test_signer.h"

namespace quillmar::update {
namespace {

using testing::bytes_of;
using testing::SignatureForm;
using testing::TestSigner;

// One fixed input for every test; bytes_of only views its characters.
const std::string kRelease = "the release archive's bytes";

// Every TestSigner makes a fresh random key pair and key id, so each signer's key is read back
// from its own public key file.
PublicKey key_of(const TestSigner& signer) {
  return parse_public_key(signer.public_key_file_base64()).value();
}

TEST(Minisign, AcceptsBothFormsAndYieldsTheTrustedComment) {
  const TestSigner signer;
  // Both the form signed over the file itself and the hash-signed form must verify and yield
  // exactly the trusted comment given to sign.
  for (const auto form : {SignatureForm::kPlain, SignatureForm::kPrehashed}) {
    auto verified = verify_signature(
        key_of(signer), signer.sign(bytes_of(kRelease), form, "v0.1.3"), bytes_of(kRelease));
    ASSERT_TRUE(verified.ok()) << verified.error();
    EXPECT_EQ(*verified, "v0.1.3");
  }
}

TEST(Minisign, RejectsEveryForgery) {
  const TestSigner signer;
  const TestSigner stranger;
  const std::string good = signer.sign(bytes_of(kRelease));
  std::string other_comment = good;
  // The default trusted comment holds "timestamp" (9 letters), and changing one letter leaves the
  // file signature intact. Only the global signature over the signature and the comment can catch
  // this change.
  other_comment.replace(other_comment.find("timestamp"), 9, "timestomp");
  std::string unknown_form = good;
  unknown_form[unknown_form.find('\n') + 2] = 'X';  // "RW..." base64 of "Ed"/"ED" → other bytes

  // Each forgery is paired with a fragment that its error text must contain. The damaged case
  // keeps only the first characters of the base64 line and then appends "!!". The unknown form's
  // empty fragment matches any error, because find of an empty string returns 0.
  const struct {
    const char* name;
    std::string signature;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"signature over other bytes", signer.sign(bytes_of("other bytes")), kRelease, "合いません"},
      {"bytes changed after signing", good, kRelease + "!", "合いません"},
      {"another key", stranger.sign(bytes_of(kRelease)), kRelease, "鍵 ID"},
      {"trusted comment changed", other_comment, kRelease, "改ざん"},
      {"not a signature file", "hello\n", kRelease, "形式"},
      {"damaged base64", good.substr(0, good.find('\n') + 5) + "!!\n", kRelease, "形式"},
      {"unknown form", unknown_form, kRelease, ""},
  };
  // Every case must fail for its own reason, so a forgery that is refused for a different reason
  // still fails the test.
  for (const auto& c : cases) {
    auto verified = verify_signature(key_of(signer), c.signature, bytes_of(c.bytes));
    ASSERT_FALSE(verified.ok()) << c.name;
    EXPECT_NE(verified.error().find(c.why), std::string::npos)
        << c.name << ": " << verified.error();
  }
}

TEST(Minisign, RefusesKeysThatAreNotMinisignEd25519Keys) {
  // Covers text that is not base64, a file whose key line is much too short to hold the prefix, id
  // and key, and an empty file.
  for (const std::string& text :
       {std::string("not base64!"), testing::to_base64("untrusted comment: x\nRWQ=\n"),
        testing::to_base64("")}) {
    EXPECT_FALSE(parse_public_key(text).ok()) << text;
  }
}

// The release script signs with the minisign tool; the updater must take
// what it makes, in its default (pre-hashed) and legacy forms, with the
// trusted comment the script writes.
TEST(Minisign, TakesSignaturesMadeByTheMinisignTool) {
  quillmar::testing::TempDir dir;
  const auto at = [&](const char* name) { return dir.file(name).string(); };
  quillmar::testing::write_file(dir.file("release.tar.gz"), kRelease);
  // -W writes the secret key without a password, so the command does not wait for input.
  ASSERT_EQ(
      std::system(
          ("minisign -G -W -p " + at("key.pub") + " -s " + at("key.sec") + " >/dev/null").c_str()),
      0)
      << "the minisign tool is needed (scripts/install-deps.sh installs it)";
  // The whole key.pub file is base64-encoded, which is the form that parse_public_key takes.
  const auto key =
      parse_public_key(testing::to_base64(quillmar::testing::read_file(dir.file("key.pub"))));
  ASSERT_TRUE(key.ok()) << key.error();
  // This equals release_comment for 0.1.3, this target and this architecture, so
  // check_signed_release below accepts it against running version 0.1.2.
  const std::string comment = "quillmar 0.1.3 linux " + std::string(build_arch());
  // The empty string keeps the tool's default form, and each pass overwrites
  // release.tar.gz.minisig.
  for (const char* legacy : {"", "-l"}) {
    ASSERT_EQ(std::system(("minisign -S " + std::string(legacy) + " -s " + at("key.sec") + " -t '" +
                           comment + "' -m " + at("release.tar.gz") + " >/dev/null")
                              .c_str()),
              0);
    const std::string signature = quillmar::testing::read_file(dir.file("release.tar.gz.minisig"));
    auto verified = verify_signature(*key, signature, bytes_of(kRelease));
    ASSERT_TRUE(verified.ok()) << legacy << ": " << verified.error();
    EXPECT_EQ(*verified, comment);
    EXPECT_TRUE(check_signed_release(*verified, "0.1.3", "0.1.2", kTarget, build_arch()).ok());
    // Appending a single byte to the signed bytes must make the same signature fail.
    EXPECT_FALSE(verify_signature(*key, signature, bytes_of(kRelease + "x")).ok());
  }
}

}  // namespace
}  // namespace quillmar::update
