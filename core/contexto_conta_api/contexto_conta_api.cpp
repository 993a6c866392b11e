#include "core/contexto_conta_api/contexto_conta_api.hpp"

#include "textos/idioma.hpp"

namespace zerezi {

namespace {

ContextoDaContaApi::Leitor& leitorGlobal() {
  static ContextoDaContaApi::Leitor leitor;
  return leitor;
}

} // namespace

void ContextoDaContaApi::definirLeitor(Leitor leitor) { leitorGlobal() = std::move(leitor); }

InstantaneoDaConta ContextoDaContaApi::capturar() const {
  const Leitor& leitor = leitor_ ? leitor_ : leitorGlobal();
  ContaEmUso agora = leitor ? leitor() : ContaEmUso{};
  return {std::move(agora.baseUrl), std::move(agora.conta), geracao_, std::move(agora.provedor)};
}

bool ContextoDaContaApi::atual(const InstantaneoDaConta& instantaneo) const { return instantaneo == capturar(); }

void ContextoDaContaApi::conferir(const InstantaneoDaConta& instantaneo) const {
  if (!atual(instantaneo)) throw ContaMudou(std::string(textoDaContaMudou(Idioma::atual())));
}

std::int64_t ContextoDaContaApi::esquecer() { return geracao_++; }

std::string_view ContextoDaContaApi::textoDaContaMudou(std::string_view idioma) {
  // Not in the translation tables: the message must read the same whatever
  // the tables hold.
  if (idioma == "pt") return "A conta mudou. Abra a conversa novamente.";
  if (idioma == "ja") return "アカウントが変わりました。会話を開き直してください。";
  if (idioma == "es") return "La cuenta cambió. Abre la conversación de nuevo.";
  return "The account changed. Open the conversation again.";
}

} // namespace zerezi
