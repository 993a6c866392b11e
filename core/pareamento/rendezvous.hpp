#pragma once
// Where two devices meet for a pairing by typed code: the sender leaves the
// sealed packet in a box named by the box id, the receiver fetches it and
// deletes the box. The service sees opaque text only; no account key is sent.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

class Rendezvous {
public:
  // The maker's service (`/v1`), a build setting that the environment
  // variable ZEREZI_SERVICO_DE_PAREAMENTO overrides; never the person's
  // configured account provider.
  static std::string enderecoPadrao();
  // The answer limit of each request.
  static std::chrono::milliseconds& limite();

  explicit Rendezvous(std::string base = enderecoPadrao());
  ~Rendezvous();
  Rendezvous(const Rendezvous&) = delete;
  Rendezvous& operator=(const Rendezvous&) = delete;

  // The box's expiry at the service; RendezvousErro for a refusal
  // (`pairing_id_taken` or 409 when the id is in use).
  base::Tarefa<std::chrono::system_clock::time_point> publicar(std::string token, std::string id);
  // The sealed packet; RendezvousErro, `naoEncontrado` when there is no box.
  base::Tarefa<std::string> buscar(std::string id);
  // Never fails; callers need not wait for it.
  base::Tarefa<void> apagar(std::string id);

  // The collection address for an empty id.
  std::string _url(std::string_view id = {}) const;
  // The answer's object for a 2xx status, else RendezvousErro.
  static nlohmann::json _corpo(int status, std::string_view corpo);

private:
  std::string base_;
  std::shared_ptr<transporte::ClienteHttp> cliente_;
};

} // namespace zerezi
