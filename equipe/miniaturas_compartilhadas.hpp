#pragma once
// What of an answer's media may reach a team room: room-safe forms of tool
// actions, the answering computer's own images published into the room's
// media store, and room media read back with the account key.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class AcaoDaIa;

// The publisher of one answer's media; lives for that answer.
class MiniaturasCompartilhadas {
public:
  // `atual` answers whether the answer is still current (same account, room,
  // service and key). `pastasPermitidas`: only local files that really lie
  // under these (links and ".." resolved) go, and only when their first
  // bytes are a PNG, JPEG, GIF or WebP picture. `baixarPrivada` fetches a
  // private video cover with the account key.
  MiniaturasCompartilhadas(std::string baseUrl, std::string chave, std::function<bool()> atual, std::string filaId,
                           std::string salaId, std::vector<std::string> pastasPermitidas,
                           std::function<base::Tarefa<std::optional<std::string>>(std::string)> baixarPrivada = {});
  ~MiniaturasCompartilhadas();
  MiniaturasCompartilhadas(const MiniaturasCompartilhadas&) = delete;
  MiniaturasCompartilhadas& operator=(const MiniaturasCompartilhadas&) = delete;

  // The actions ready for the room; never fails.
  base::Tarefa<std::vector<nlohmann::ordered_json>> acoes(std::vector<AcaoDaIa> acoes);
  void fechar();
  bool fechado() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

namespace miniaturas_compartilhadas {

std::vector<nlohmann::ordered_json> limparAcoesCompartilhadas(const std::vector<nlohmann::ordered_json>& acoes,
                                                              const std::string& salaId);
nlohmann::ordered_json limparAcaoCompartilhada(const nlohmann::ordered_json& acao, const std::string& salaId,
                                               const std::set<std::string>& referenciasRestritas = {});
bool ehMidiaCompartilhada(std::string_view texto);
std::optional<std::string> enderecoDaMidiaCompartilhada(std::string_view referencia, std::string_view base);

struct LeituraDaMidia {
  std::map<std::string, std::string> headers;
  std::string uri;
};
// The address and bearer header for reading a room medium with the signed-in
// account's key on its own service; none otherwise.
base::Tarefa<std::optional<LeituraDaMidia>> resolverMidiaCompartilhada(std::string referencia);
// The medium's bytes: no redirect, at most 4 MiB within 20 s, and only when
// they hash to the reference's content id.
base::Tarefa<std::optional<std::string>> baixarMidiaCompartilhada(std::string referencia);

// The raster type of bytes by their first bytes ("image/png", "image/jpeg",
// "image/gif", "image/webp"), none for anything else.
std::optional<std::string> mimeDoRaster(std::string_view bytes);

} // namespace miniaturas_compartilhadas

} // namespace zerezi
