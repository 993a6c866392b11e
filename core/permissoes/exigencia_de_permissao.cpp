#include "core/permissoes/exigencia_de_permissao.hpp"

namespace zerezi {
namespace {
std::string exigTextoDaRecusa(Capacidade c, const std::string& detalhe) {
  // The model reads it as it stands: the title is not translated.
  return "Sem permissão para \"" + detalhe + "\": a porta \"" + nomeDe(c) + "\" recusou.";
}
} // namespace

SemPermissao::SemPermissao(Capacidade c, std::string d)
    : std::runtime_error(exigTextoDaRecusa(c, d)), capacidade(c), detalhe(std::move(d)) {}

base::Tarefa<void> exigirPermissao(Capacidade c, std::string detalhe) {
  return Permissoes::instance().exigir(c, std::move(detalhe));
}

bool dentroDaCerca(const std::string& caminho) { return Permissoes::instance().dentroDaCerca(caminho); }

} // namespace zerezi
