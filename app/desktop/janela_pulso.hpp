#pragma once
// The main process's heartbeat file, which a floating window watches to
// notice that its parent is gone.
#include <memory>
#include <optional>
#include <string>

namespace zerezi {

class ArquivoDoPulso {
public:
  // Made fresh, only for this user: in $XDG_RUNTIME_DIR when that is a
  // private folder of ours, else in a new 0700 folder under the temporary
  // folder; the name carries the pid and random digits, and the file is
  // created exclusively, never through a link. std::runtime_error when it
  // cannot be made.
  static std::unique_ptr<ArquivoDoPulso> criar();
  // Deletes the file (and the private folder it was made in).
  ~ArquivoDoPulso();

  const std::string& caminho() const { return caminho_; }
  // Rewrites the content with the time in milliseconds since the epoch;
  // false when the write failed.
  bool bater();

  ArquivoDoPulso(const ArquivoDoPulso&) = delete;
  ArquivoDoPulso& operator=(const ArquivoDoPulso&) = delete;

private:
  ArquivoDoPulso() = default;
  std::string caminho_;
  std::string pastaPropria_; // removed with the file; empty in $XDG_RUNTIME_DIR
  int fd_ = -1;
};

namespace janela_pulso {

// In the child: whether `caminho` is a heartbeat file a parent of this user
// could have made (absolute, a regular file owned by this user, not a link)
// and its age in milliseconds; nothing otherwise.
std::optional<long long> idadeEmMs(const std::string& caminho);

} // namespace janela_pulso

} // namespace zerezi
