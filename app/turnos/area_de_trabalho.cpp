#include "app/turnos/area_de_trabalho.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/projetos/projeto_daqui.hpp"

namespace zerezi {

AreaDeTrabalhoDoTurno projetoDaAreaDeTrabalho(const Conversation& conversa) {
  AreaDeTrabalhoDoTurno area;
  area.nomeDoProjeto = base::aparar(conversa.projeto);
  if (area.nomeDoProjeto.empty()) return area;
  area.projetoNomeado = Projetos::instance().porNome(area.nomeDoProjeto);
  // A local folder registered by another device is not here either.
  area.projetoIndisponivel = !area.projetoNomeado || !daquiMesmo(*area.projetoNomeado);
  if (!area.projetoIndisponivel) area.projetoDeTrabalho = area.projetoNomeado;
  return area;
}

base::Tarefa<AreaDeTrabalhoDoTurno> prepararAreaDeTrabalho(Conversation conversa, bool modoPlano,
                                                           std::string pedido) {
  AreaDeTrabalhoDoTurno area = projetoDaAreaDeTrabalho(conversa);
  if (modoPlano || !area.projetoDeTrabalho || area.projetoDeTrabalho->onde != OndeMora::local) co_return area;
  try {
    auto mapear = InteligenciaProjeto::instance().mapear(*area.projetoDeTrabalho);
    area.mapa = co_await std::move(mapear);
    if (area.mapa) {
      // Ranking 5,000 entries twice is more than a frame's worth: off the loop.
      auto escolher = base::emTrabalhador([mapa = area.mapa, pedido] {
        return std::make_pair(mapa->contextoPara(pedido), mapa->diretoriosRelevantes(pedido));
      });
      auto escolhido = co_await std::move(escolher);
      area.contextoDoMapa = std::move(escolhido.first);
      area.diretoriosRelevantes = std::move(escolhido.second);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[inteligencia-projeto] mapa indisponível: %s", e.what());
  }
  co_return area;
}

} // namespace zerezi
