#include <string_view>

#include "core/ferramentas/git/git_fluxo.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr std::string_view kMensagensDoFluxo[] = {
    "Nome de branch inválido.",
    "Use uma mensagem de commit entre 3 e 240 caracteres.",
    "Crie ou selecione uma branch antes de enviar.",
    "Título da PR inválido.",
    "Descrição da PR inválida.",
    "Confirme o push da branch antes de criar a PR.",
    "Caminho inválido.",
    "Referência inválida.",
    "Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que a pessoa escreveu à mão.",
    "Descrição longa demais.",
    "Arquivo ou resultado de conflito inválido.",
    "O arquivo não está marcado como conflito pelo Git.",
    "Conflito binário ou incompleto. Resolva com uma ferramenta apropriada.",
    "Caminho de conflito fora do projeto.",
    "Comentário precisa ter entre 3 e 10000 caracteres.",
    "Confira a branch antes de confirmar.",
    "Este check não possui uma execução falha reexecutável.",
    "Branch base inválida.",
    "Estratégia de merge inválida.",
    "Arquivo, linha ou comentário inválido.",
};

constexpr std::string_view kPrefixosDoFluxo[] = {"Caminho inválido:", "Conflito resolvido e marcado no Git. Backup:"};

} // namespace

std::string localizarSaidaGit(const std::string& texto) {
  for (auto m : kMensagensDoFluxo)
    if (texto == m) return t(m);
  for (auto p : kPrefixosDoFluxo)
    if (texto.size() > p.size() && texto.starts_with(p) && texto[p.size()] == ' ')
      return t(p) + texto.substr(p.size());
  if (texto == "PR sem identidade completa.") return t("Não foi possível identificar a PR desta branch.");
  return texto;
}

} // namespace zerezi
