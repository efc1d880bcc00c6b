#pragma once
// The card files of a vdir, as vdirsyncer's filesystem storage keeps them
// and khard reads them: one vCard a file, each named NAME.vcf, in one
// directory that other programs change too, at any moment. A file is read
// whole or not at all (one that vanishes or changes while it is read is
// left for the next look); a file is written under a name that does not
// end in .vcf, which those programs pass over, made durable and renamed
// into place, and never put over a file that changed since it was read.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_rules.h"
#include "records/address_file.h"
#include "records/sync_state.h"
#include "support/failure.h"

namespace orbilex {

inline constexpr std::string_view kCardExtension = ".vcf";
// A card file's draft is "." NAME ".orblex-new": hidden, and no card.
inline constexpr std::string_view kCardDraftSuffix = ".orblex-new";

// The path of a file of the vdir.
std::string VdirPath(std::string_view vdir, std::string_view name);

struct VdirListing {
  std::vector<std::string> cards;   // every name NAME.vcf, sorted
  std::vector<std::string> drafts;  // drafts a stopped sync left
};

// The stamp of the file as a stat gives it.
CardStamp StampOf(const struct stat& status);

// A card file read whole, and its stamp while it was read. The bytes lie
// in the reader's buffer: good until its next Read.
struct CardBytes {
  // Vanished: gone as it was opened; NoCard: there, but no plain file.
  enum class Outcome { Read, Vanished, Unsettled, NoCard };
  Outcome outcome = Outcome::Read;
  std::string_view bytes;
  CardStamp stamp;
};

// The vdir open as a directory: each card is looked at and read through
// its handle, not its whole path, and read into one buffer kept for every
// card.
class VdirReader {
 public:
  explicit VdirReader(std::string_view vdir) : vdir_(vdir) {}
  ~VdirReader();
  VdirReader(const VdirReader&) = delete;
  VdirReader& operator=(const VdirReader&) = delete;

  // Lists the vdir; the failure of a vdir that cannot be listed. The cards
  // are looked at one by one, each once: a card read is not stat'ed first.
  Failure List(VdirListing& listing);
  // The stamp of the card file (once the vdir is listed); nothing when it
  // is gone or no plain file, which is no card. A stat that fails
  // otherwise stops the program.
  std::optional<CardStamp> Stamp(std::string_view name);
  // Reads the card file (once the vdir is listed); a file call that fails
  // (but for the file having gone) stops the program.
  CardBytes Read(std::string_view name);

 private:
  std::string vdir_;
  int directory_ = -1;
  std::string buffer_;
};

CardDigest DigestOf(std::string_view bytes);

// An entry a card gives, and the line of the card it stands on.
struct CardEntry {
  long line = 0;
  AddressRecord record;
};
// What a card refuses, as import says it: the line, every reason, and the
// entry's text.
struct CardRefusal {
  long line = 0;
  std::string reasons;
  ReadEntry entry;
};
// A card file as the sync takes it: read as import reads a vCard file,
// each EMAIL one entry with the card's FN (or N), each entry admitted as
// import admits it.
struct CardReading {
  std::optional<FormatError> error;  // the file is no vCard file: it gives nothing
  std::vector<CardEntry> entries;    // in the order of the file, each once
  std::vector<CardRefusal> refusals;
  bool Refused() const { return error.has_value() || !refusals.empty(); }
  // The entries' records, each once.
  std::vector<AddressRecord> Records() const;
};
CardReading ReadCard(std::string_view bytes, const AdmitOptions& options);

// The card's bytes without the lines given (counted from 1, as the reader
// counts them) and the lines folded onto each: every other byte as it was.
std::string WithoutLines(std::string_view bytes, const std::vector<long>& lines);

// Whether the card holds nothing but what the sync writes into a card:
// BEGIN, END, VERSION, UID, FN, N and EMAIL, one card.
bool HoldsOnlyTheEssentials(std::string_view bytes);

// The card the sync writes for an entry, as the vCard export writes it,
// with the UID of that twin count, and the file name made from that UID.
std::string NewCardBytes(RecordView entry, int twin);
std::string NewCardName(RecordView entry, int twin);

// Writes the bytes to the card file through its draft. With expected, the
// file must be there with that stamp, and is replaced; without, it must
// not be there. The stamp of the new file, or nothing (the draft removed)
// when the file was not as expected.
std::optional<CardStamp> WriteCardFile(std::string_view vdir, std::string_view name, std::string_view bytes,
                                       const std::optional<CardStamp>& expected);

// Removes the card file, if it is there with that stamp; whether it went.
bool DeleteCardFile(std::string_view vdir, std::string_view name, const CardStamp& expected);

// Removes a draft a stopped sync left.
void RemoveCardDraft(std::string_view vdir, std::string_view draft);

// Makes the vdir's names reach the disk.
void SyncVdir(std::string_view vdir);

}  // namespace orbilex
