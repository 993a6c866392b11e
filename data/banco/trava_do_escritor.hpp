#pragma once
// The exclusive lock of the database's one writer: a lock file beside the
// database, held with flock for the life of the connection. The kernel drops
// it when the process dies, however it dies.
#include <string>
#include <utility>

namespace zerezi::banco {

class TravaDoEscritor {
public:
  TravaDoEscritor() = default;
  TravaDoEscritor(TravaDoEscritor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  TravaDoEscritor& operator=(TravaDoEscritor&& o) noexcept;
  ~TravaDoEscritor() { soltar(); }
  TravaDoEscritor(const TravaDoEscritor&) = delete;
  TravaDoEscritor& operator=(const TravaDoEscritor&) = delete;

  // Takes the lock of the database at `caminhoDoBanco` without waiting;
  // raises ErroDoBanco when another process holds it.
  static TravaDoEscritor tomar(const std::string& caminhoDoBanco);
  static std::string caminhoDaTrava(const std::string& caminhoDoBanco) { return caminhoDoBanco + ".lock"; }

  bool tomada() const noexcept { return fd_ >= 0; }
  void soltar() noexcept;

private:
  int fd_ = -1;
};

} // namespace zerezi::banco
