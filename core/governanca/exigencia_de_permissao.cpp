#include "core/governanca/exigencia_de_permissao.hpp"

#include "textos/idioma.hpp"

namespace zerezi {

base::Tarefa<void> exigirPermissao(Capacidade c, std::string caminho) {
  auto& p = Permissoes::instance();
  const auto fotografia = p.fotografia();
  const auto it = fotografia.find(idDe(c));
  const std::string estado = it == fotografia.end() ? nomeDe(permissaoPadrao(c)) : it->second;
  const std::string recusa = std::string(t(nomeDe(c))) + ": " + t("bloqueado em Ajustes → Permissões.");
  if (estado == "permitir") co_return;
  if (estado != "perguntar") throw SemPermissao(recusa);
  const bool concedida = co_await p.perguntar(c, std::string(t("Ler")) + " " + caminho);
  if (!concedida) throw SemPermissao(recusa);
}

bool dentroDaCerca(const std::string&) { return true; }

} // namespace zerezi
