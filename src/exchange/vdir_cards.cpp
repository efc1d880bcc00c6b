/*
 * Reads card files into admitted entries and writes or removes card files in a directory that
 * others change too. A VdirReader lists the directory, then stamps or reads cards through the
 * handle List opened, and ReadCard turns the bytes into entries and refusals. A stamp links
 * reading to writing: WriteCardFile and DeleteCardFile compare it with the file as it is now and
 * leave the file alone when the two differ. List returns a system failure to its caller, while
 * Stamp, Read and the functions that change files raise theirs.
 */
#include "exchange/vdir_cards.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_set>

#include "exchange/exchange_format.h"
#include "exchange/vcard_format.h"
#include "exchange/vcard_uid.h"
#include "support/crc32.h"
#include "support/dos_file.h"
#include "support/file_system.h"
#include "support/fnv1a.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

// For "a.vcf" this gives ".a.vcf.orblex-new". The dot keeps List from taking it for a card, and
// the suffix lets List find it as a draft later.
std::string DraftName(std::string_view name) {
  std::string draft(1, '.');
  draft.append(name);
  draft.append(kCardDraftSuffix);
  return draft;
}

// Where the physical lines lie, as the vCard reader counts them: a
// byte-order mark first is no part of the first line, and a line ends
// past its LF, or at the end of the bytes.
struct Line {
  std::size_t begin, end;
};

// For "A\r\nB" the lines are {0, 3} and {3, 4}: the CR stays with its line, and a last line needs
// no LF. Bytes that are empty or only a byte-order mark give no line.
std::vector<Line> LinesOf(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size()) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    lines.push_back({at, end});
    at = end;
  }
  return lines;
}

}  // namespace

std::string VdirPath(std::string_view vdir, std::string_view name) {
  std::string path(vdir);
  if (!path.ends_with('/')) path += '/';
  path.append(name);
  return path;
}

CardStamp StampOf(const struct stat& status) {
  return {static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int32_t>(status.st_mtim.tv_nsec)};
}

VdirReader::~VdirReader() {
  if (directory_ >= 0) Files().Close(directory_);
}

Failure VdirReader::List(VdirListing& listing) {
  listing = {};
  std::vector<std::string> names;
  if (!Files().ListDirectoryAt(vdir_.c_str(), names)) return SystemFailure(vdir_, errno);
  // The handle is opened at the first listing and kept for later ones. Stamp and Read work through
  // it, so List must have succeeded once before them.
  if (directory_ < 0) {
    directory_ = Files().Open(vdir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY, 0);
    if (directory_ < 0) return SystemFailure(vdir_, errno);
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    // The size test asks for a name between dot and suffix: "..orblex-new", 12 bytes, is no draft.
    // Other hidden names are passed over, even those ending in .vcf.
    if (name.starts_with('.')) {
      if (name.ends_with(kCardDraftSuffix) && name.size() > 1 + kCardDraftSuffix.size())
        listing.drafts.push_back(std::move(name));
      continue;
    }
    if (name.ends_with(kCardExtension)) listing.cards.push_back(std::move(name));
  }
  return {};
}

std::optional<CardStamp> VdirReader::Stamp(std::string_view name) {
  const std::string file(name);
  struct stat status;
  if (Files().StatAt(directory_, file.c_str(), &status) != 0) {
    if (NothingThere(errno)) return std::nullopt;
    RaiseFailure(SystemFailure(VdirPath(vdir_, name), errno));
  }
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return StampOf(status);
}

// The file type is checked on the open descriptor, not by name, so what is checked is what is
// read. O_NONBLOCK keeps the open of a FIFO from waiting for a writer before that check.
CardBytes VdirReader::Read(std::string_view name) {
  const std::string file(name);
  CardBytes card;
  // A link is no card: it may lead out of the vdir, or to another card.
  const int fd = Files().OpenAt(directory_, file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (errno == ELOOP) {
      card.outcome = CardBytes::Outcome::NoCard;
      return card;
    }
    if (NothingThere(errno)) {
      card.outcome = CardBytes::Outcome::Vanished;
      return card;
    }
    RaiseFailure(SystemFailure(VdirPath(vdir_, name), errno));
  }
  struct stat before, after;
  if (Files().Fstat(fd, &before) != 0) {
    const int error = errno;
    Files().Close(fd);
    RaiseFailure(SystemFailure(VdirPath(vdir_, name), error));
  }
  Failure failure;
  std::size_t got = 0;
  if (!S_ISREG(before.st_mode)) {
    card.outcome = CardBytes::Outcome::NoCard;
  } else {
    // Room for one byte more than the file had: a read that fills it all
    // finds a file that grew, and reads on.
    const std::size_t room = static_cast<std::size_t>(before.st_size) + 1;
    // The buffer only grows. Room is at least 1, even for an empty file, so the doubling below
    // gains space.
    if (buffer_.size() < room) buffer_.resize(room);
    for (;;) {
      if (got == buffer_.size()) buffer_.resize(2 * buffer_.size());
      const std::size_t asked = buffer_.size() - got;
      const ssize_t read = Files().Read(fd, buffer_.data() + got, asked);
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) {
        const std::string path = VdirPath(vdir_, name);
        failure = errno == EIO ? Failure{kReadFault, path, EIO} : SystemFailure(path, errno);
        break;
      }
      if (read == 0) break;
      got += static_cast<std::size_t>(read);
      // A plain file reads short at its end: once all its bytes are there,
      // the stat that follows tells whether that was the end.
      if (static_cast<std::size_t>(read) < asked && got == static_cast<std::size_t>(before.st_size)) break;
    }
    if (!failure && Files().Fstat(fd, &after) != 0) failure = SystemFailure(VdirPath(vdir_, name), errno);
  }
  Files().Close(fd);
  // The failure waits until the descriptor is closed, so raising it leaks nothing.
  IoCheck(std::move(failure));
  // The outcome is still Read only for a regular file, so the second stat has filled after
  // whenever it is compared here.
  if (card.outcome == CardBytes::Outcome::Read) {
    card.bytes = std::string_view(buffer_.data(), got);
    card.stamp = StampOf(before);
    // Written to while it was read: what was read may be half of it.
    if (StampOf(after) != card.stamp || static_cast<std::int64_t>(got) != card.stamp.size)
      card.outcome = CardBytes::Outcome::Unsettled;
  }
  return card;
}

// Fills bytes 0 to 11, the lowest byte of each number first whatever the machine's byte order: a
// hash of 0x0102 puts 02 in digest[0] and 01 in digest[1], and the checksum starts at digest[8].
CardDigest DigestOf(std::string_view bytes) {
  const std::uint64_t hash = Fnv1a(bytes);
  const std::uint32_t crc = Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  CardDigest digest{};
  for (int i = 0; i < 8; ++i) digest[i] = static_cast<std::uint8_t>(hash >> (8 * i));
  for (int i = 0; i < 4; ++i) digest[8 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return digest;
}

std::vector<AddressRecord> CardReading::Records() const {
  std::vector<AddressRecord> records;
  records.reserve(entries.size());
  // A card gives a few entries, each looked for among those kept; a card
  // of many, through a table.
  constexpr std::size_t kFew = 16;
  const bool few = entries.size() <= kFew;
  std::unordered_set<std::string_view> seen;
  for (const CardEntry& entry : entries) {
    const std::string_view key = entry.record.StoredText();
    const bool twin = few ? std::any_of(records.begin(), records.end(),
                                        [key](const AddressRecord& kept) { return kept.StoredText() == key; })
                          : !seen.insert(key).second;
    if (!twin) records.push_back(entry.record);
  }
  return records;
}

CardReading ReadCard(std::string_view bytes, const AdmitOptions& options) {
  CardReading reading;
  ReadResult read = ReadEntries(ExchangeFormat::Vcard, bytes);
  if (read.error) {
    reading.error = std::move(read.error);
    return reading;
  }
  for (ReadEntry& found : read.entries)
    for (ReadEntry& entry : OneEntryPerAddress(std::move(found))) {
      Admission admission = Admit(entry, options);
      if (admission.category == Category::Email) {
        reading.entries.push_back({entry.line, admission.record});
      } else {
        std::string reasons = admission.category ? "an address of no E-Mail entry" : std::move(admission.refusal);
        reading.refusals.push_back({entry.line, std::move(reasons), std::move(entry)});
      }
    }
  return reading;
}

std::string WithoutLines(std::string_view bytes, const std::vector<long>& lines) {
  const std::vector<Line> physical = LinesOf(bytes);
  std::vector<VcardContentLine> content;
  ReadVcardContentLines(bytes, content);
  std::vector<bool> dropped(physical.size(), false);
  for (long number : lines) {
    const auto line = std::find_if(content.begin(), content.end(),
                                   [number](const VcardContentLine& each) { return each.first == number; });
    if (line == content.end()) continue;
    for (long i = line->first; i <= line->last && static_cast<std::size_t>(i) <= physical.size(); ++i)
      dropped[static_cast<std::size_t>(i) - 1] = true;
  }
  std::string kept(bytes.substr(0, physical.empty() ? bytes.size() : physical.front().begin));
  for (std::size_t i = 0; i < physical.size(); ++i)
    if (!dropped[i]) kept.append(bytes.substr(physical[i].begin, physical[i].end - physical[i].begin));
  return kept;
}

// Bytes that cannot be read as content lines give false, and so do zero or several BEGIN lines.
// Names must match exactly as ReadVcardContentLines gives them, case included.
bool HoldsOnlyTheEssentials(std::string_view bytes) {
  static const std::unordered_set<std::string_view> kEssentials = {"BEGIN", "END", "VERSION", "UID",
                                                                   "FN",    "N",   "EMAIL"};
  std::vector<VcardContentLine> content;
  if (ReadVcardContentLines(bytes, content)) return false;
  int cards = 0;
  for (const VcardContentLine& line : content) {
    if (kEssentials.count(line.name) == 0) return false;
    if (line.name == "BEGIN") ++cards;
  }
  return cards == 1;
}

std::string NewCardBytes(RecordView entry, int twin) {
  std::string bytes;
  MakeVcardWriter(bytes)->Entry(Category::Email, entry);
  // The export's card is that of the first twin; another twin's differs
  // in its UID alone.
  if (twin != 0) {
    const std::string first = VcardUid(entry, 0);
    // The UID of twin 0 must stand in the bytes just as the writer put it: were find to give npos,
    // replace would throw std::out_of_range.
    bytes.replace(bytes.find(first), first.size(), VcardUid(entry, twin));
  }
  return bytes;
}

// The 9 characters of "urn:uuid:" are cut off, which VcardUid must therefore put first:
// "urn:uuid:1b2c" would give "1b2c.vcf".
std::string NewCardName(RecordView entry, int twin) {
  constexpr std::string_view kUrn = "urn:uuid:";
  return VcardUid(entry, twin).substr(kUrn.size()) + std::string(kCardExtension);
}

namespace {

// Whether the file is as the caller expects: there with that stamp, or
// (without one) not there at all.
bool AsExpected(const std::string& path, const std::optional<CardStamp>& expected) {
  struct stat status;
  if (Files().Stat(path.c_str(), &status) != 0) {
    if (!NothingThere(errno)) RaiseFailure(SystemFailure(path, errno));
    return !expected;
  }
  return expected && S_ISREG(status.st_mode) && StampOf(status) == *expected;
}

}  // namespace

// The order matters: the draft is written, synced and closed before it is renamed, so the card's
// name does not come to stand for half-written bytes. The expectation is checked after that slow
// work, so that a change made during it is still noticed.
std::optional<CardStamp> WriteCardFile(std::string_view vdir, std::string_view name, std::string_view bytes,
                                       const std::optional<CardStamp>& expected) {
  const std::string path = VdirPath(vdir, name), draftPath = VdirPath(vdir, DraftName(name));
  // A card replaced keeps the permissions it had.
  mode_t mode = 0666;
  struct stat status;
  // A stat that fails is not raised here: the mode stays 0666, and AsExpected settles later
  // whether the file is there.
  if (expected && Files().Stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;
  DosFile draft;
  IoCheck(draft.CreateAt(draftPath, mode));
  IoCheck(draft.Write(bytes.data(), bytes.size()));
  IoCheck(draft.Sync());
  // Taken after the draft's last write. A rename changes neither size nor modification time, so
  // this is the stamp of the finished card too.
  if (Files().Fstat(draft.Descriptor(), &status) != 0) RaiseFailure(SystemFailure(draftPath, errno));
  IoCheck(draft.Close());
  if (!AsExpected(path, expected)) {
    RemoveCardDraft(vdir, DraftName(name));
    return std::nullopt;
  }
  IoCheck(ReplaceFile(draftPath, path));
  return StampOf(status);
}

bool DeleteCardFile(std::string_view vdir, std::string_view name, const CardStamp& expected) {
  const std::string path = VdirPath(vdir, name);
  if (!AsExpected(path, expected)) return false;
  if (Files().Unlink(path.c_str()) != 0 && !NothingThere(errno)) RaiseFailure(SystemFailure(path, errno));
  return true;
}

// Takes the draft's whole name, as List or DraftName gives it, not the card's. A draft already
// gone is no failure.
void RemoveCardDraft(std::string_view vdir, std::string_view draft) {
  const std::string path = VdirPath(vdir, draft);
  if (Files().Unlink(path.c_str()) != 0 && !NothingThere(errno)) RaiseFailure(SystemFailure(path, errno));
}

// Renames and removals change the directory, not the files in it, so syncing a card's bytes does
// not cover them.
void SyncVdir(std::string_view vdir) {
  std::string directory(vdir);
  if (!directory.ends_with('/')) directory += '/';
  IoCheck(SyncDirectory(directory));
}

}  // namespace orbilex
