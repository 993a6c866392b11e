#include "dazudirs/conversa_da_conta.hpp"

#include <algorithm>

#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/dazudirs_estado.hpp"

namespace zerezi::conversa_da_conta {

bool ehConversaDeDazudir(const std::string& id) {
  if (id.rfind("dazudir-", 0) != 0) return false;
  if (base::comprimentoUtf16(id) > 300) return false;
  for (unsigned char c : id) {
    if (c == '/' || c == '\\' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
  }
  return true;
}

std::vector<Message> locaisDaDazudirQueFicam(const std::vector<Message>& locais,
                                             const std::vector<Message>& doRetrato) {
  std::vector<Message> ficam;
  for (const auto& m : locais) {
    const std::string& id = m.id();
    if (id.rfind("dazudir-relatorio-", 0) != 0 && id.rfind("dazudir-legado-", 0) != 0) continue;
    // A report the server already brought back under its own id is the same message.
    const bool jaVeio = std::any_of(doRetrato.begin(), doRetrato.end(), [&](const Message& r) {
      return r.id() == id || (r.role == m.role && r.createdAt == m.createdAt && r.parts == m.parts);
    });
    if (!jaVeio) ficam.push_back(m);
  }
  return ficam;
}

} // namespace zerezi::conversa_da_conta

namespace zerezi {

bool DazudirsEstado::legadoJaJuntado(const std::string& conversaId, std::int64_t revisao) const {
  if (!legadosJuntados.count(conversaId)) return false;
  auto it = revisoesDosLegados.find(conversaId);
  return (it == revisoesDosLegados.end() ? 0 : it->second) >= revisao;
}

void DazudirsEstado::conversaDaContaChegou(const std::string& conversaId) {
  if (conversaDaConta == conversaId) return;
  conversaDaConta = conversaId;
  notifyListeners();
}

} // namespace zerezi
