#include "app/pastas/renomear_conexao.hpp"

#include <glib.h>

#include <stdexcept>
#include <vector>

#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::pastas {

base::Tarefa<void> renomearConexao(Projeto projeto, std::string apelido) {
  apelido = base::aparar(apelido);
  if (g_utf8_strlen(apelido.c_str(), -1) > static_cast<glong>(kMaxApelido))
    throw std::invalid_argument(t("Apelido muito longo (máximo 60 caracteres)."));
  auto& projetos = Projetos::instance();
  const std::string alvo = projeto.identidadeEstavel();
  std::vector<Projeto> recentes = projetos.recentes;
  bool achou = false;
  for (auto& p : recentes) {
    if (p.identidadeEstavel() != alvo) continue;
    p.apelido = apelido;
    achou = true;
  }
  if (!achou) throw std::invalid_argument(t("Não achei essa conexão para renomear."));
  if (projetos.atual && projetos.atual->identidadeEstavel() == alvo) projetos.atual->apelido = apelido;
  auto gravar = projetos.substituirRecentes(std::move(recentes));
  co_await std::move(gravar);
  projetos.notifyListeners();
}

} // namespace zerezi::pastas
