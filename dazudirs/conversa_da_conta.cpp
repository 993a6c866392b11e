#include "dazudirs/conversa_da_conta.hpp"

#include "base/texto.hpp"
#include "data/registros/message.hpp"

namespace zerezi::conversa_da_conta {

bool ehConversaDeDazudir(const std::string& id) {
  if (id.rfind("dazudir-", 0) != 0) return false;
  if (base::comprimentoUtf16(id) > 300) return false;
  for (unsigned char c : id) {
    if (c == '/' || c == '\\' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
  }
  return true;
}

std::vector<Message> locaisDaDazudirQueFicam(const std::vector<Message>&, const std::vector<Message>&) { return {}; }

} // namespace zerezi::conversa_da_conta
