#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/texto.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/janela/navegador.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_de_copia.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

bool conversaVisivel(const std::string& conversaId) { return Tarefas::instance().conversaVisivel(conversaId); }

base::Tarefa<void> pausarMissao(const MissaoLonga& m) {
  motorDeTurnos(AppState::instance()).stopEm(m.conversaId, false);
  for (const Tarefa& t : Tarefas::instance().daConversa(m.conversaId)) {
    if (t.estado != EstadoTarefa::rodando) continue;
    auto pausar = Tarefas::instance().pausar(t.id);
    co_await std::move(pausar);
  }
  if (!conversaVisivel(m.conversaId)) co_return;
  auto pausar = MissoesLongas::instance().pausar(m.conversaId, "Pausada pela pessoa.");
  co_await std::move(pausar);
}

// A resume that cannot start says why next to where it was asked for.
base::Tarefa<void> retomarMissao(GtkWidget* contexto, const MissaoLonga& m) {
  gtk::WidgetVivo vivo(contexto);
  bool todas = true;
  for (const Tarefa& t : Tarefas::instance().daConversa(m.conversaId)) {
    if (t.estado != EstadoTarefa::pausada) continue;
    auto retomar = Tarefas::instance().retomar(t.id);
    if (!co_await std::move(retomar)) todas = false;
  }
  if (!conversaVisivel(m.conversaId)) co_return;
  std::string motivo;
  const std::string mensagemId = base::aparar(m.ultimaMensagemId);
  if (!todas) {
    // A task left paused would have the turn find its work half gone.
    motivo = t("Um processo pausado desta missão não voltou a rodar; a missão continua pausada.");
  } else if (mensagemId.empty()) {
    motivo = t("Não há um checkpoint seguro disponível para retomar.");
  } else {
    auto& trabalho = trabalhoEmSegundoPlano(AppState::instance());
    auto retomar = trabalho.retomarTarefa(m.conversaId, mensagemId, {.aguardarConclusao = false});
    if (co_await std::move(retomar)) co_return;
    const auto recusa = trabalho.recusaDaRetomada(m.conversaId);
    motivo = recusa && !base::aparar(recusa->motivo).empty() ? recusa->motivo
                                                             : t("Não há um checkpoint seguro disponível para retomar.");
  }
  if (vivo.naTela()) avisarNoTopo(vivo.widget(), {.texto = motivo});
}

base::Tarefa<void> pararMissao(const MissaoLonga& m) {
  motorDeTurnos(AppState::instance()).stopEm(m.conversaId, true);
  for (const Tarefa& t : Tarefas::instance().daConversa(m.conversaId)) {
    if (t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada) continue;
    auto parar = Tarefas::instance().parar(t.id);
    co_await std::move(parar);
  }
  if (!conversaVisivel(m.conversaId)) co_return;
  auto parar = MissoesLongas::instance().parar(m.conversaId, "Parada pela pessoa.");
  co_await std::move(parar);
}

base::Tarefa<void> abrirConversaDaMissao(const MissaoLonga& m) {
  Navegador* pilha = Navegador::raiz();
  auto abrir = operacoesDaBiblioteca(AppState::instance()).openConversation(m.conversaId);
  co_await std::move(abrir);
  // The chat with the opened conversation comes to the front, unless the
  // window was replaced meanwhile.
  if (pilha && pilha == Navegador::raiz() && pilha->temTelaAtual()) pilha->voltarAoPrimeiro();
}

} // namespace

VisualDaMissao visualDaMissao(EstadoMissaoLonga estado, bool temaEscuro) {
  const char* primaria = temaEscuro ? "#8AB4F8" : "#2563EB";
  const char* terciaria = temaEscuro ? "#CFA8E6" : "#7B4FA0";
  const char* apagada = temaEscuro ? "#A0A4AB" : "#6B7078";
  const char* erro = temaEscuro ? "#F28B82" : "#C62828";
  switch (estado) {
  case EstadoMissaoLonga::ativa: return {primaria, "view-refresh-symbolic", "Em execução"};
  case EstadoMissaoLonga::aguardandoTarefa: return {terciaria, "utilities-terminal-symbolic", "Aguardando tarefa"};
  case EstadoMissaoLonga::aguardandoRede: return {"#F57C00", "network-wireless-offline-symbolic", "Aguardando rede"};
  case EstadoMissaoLonga::aguardandoSsh: return {"#F57C00", "network-server-symbolic", "Aguardando SSH"};
  case EstadoMissaoLonga::aguardandoContinuacao:
    return {apagada, "media-playback-start-symbolic", "Aguardando continuação"};
  case EstadoMissaoLonga::pausada: return {apagada, "media-playback-pause-symbolic", "Pausada"};
  case EstadoMissaoLonga::concluida: return {"#388E3C", "emblem-ok-symbolic", "Concluída"};
  case EstadoMissaoLonga::limiteAtingido: return {erro, "appointment-missed-symbolic", "Limite atingido"};
  case EstadoMissaoLonga::parada: return {erro, "process-stop-symbolic", "Parada"};
  }
  return {apagada, "media-playback-pause-symbolic", "Pausada"};
}

std::string modeloDaMissao(const MissaoLonga& m) {
  std::string r;
  for (const std::string& parte : {base::aparar(m.provedorId), base::aparar(m.modelo)}) {
    if (parte.empty()) continue;
    if (!r.empty()) r += " · ";
    r += parte;
  }
  return r;
}

std::string tituloDaMissao(const MissaoLonga& m) {
  std::string r = base::aparar(m.pedido);
  return r.empty() ? t("Missão de Código") : r;
}

std::string executorDaMissao(const MissaoLonga& m) {
  std::string r = base::aparar(m.executor);
  return r.empty() ? t("Não informado") : r;
}

std::string duracaoCurtaDaMissao(std::chrono::milliseconds duracao) {
  const std::int64_t segundos = std::max<std::int64_t>(duracao.count() / 1000, 0);
  const std::int64_t h = segundos / 3600;
  const std::int64_t min = segundos / 60 - 60 * h;
  const std::int64_t s = segundos - 60 * (segundos / 60);
  char buf[64];
  if (h > 0)
    std::snprintf(buf, sizeof buf, "%lldh %02lldmin", static_cast<long long>(h), static_cast<long long>(min));
  else if (min < 1)
    std::snprintf(buf, sizeof buf, "%llds", static_cast<long long>(s));
  else
    std::snprintf(buf, sizeof buf, "%lldmin %02llds", static_cast<long long>(min), static_cast<long long>(s));
  return buf;
}

std::string custoDaMissao(const MissaoLonga& m) {
  const std::string gasto = formatos::formatarDinheiro(m.custoCentavos);
  const std::int64_t teto = m.orcamentoMaximoCentavos.value_or(0);
  if (teto < 1) return gasto + " " + t("gasto · sem teto de orçamento");
  const double parte = std::clamp(static_cast<double>(m.custoCentavos) * 100.0 / static_cast<double>(teto), 0.0, 999.0);
  return gasto + " " + t("de") + " " + formatos::formatarDinheiro(teto) + " · " +
         std::to_string(static_cast<long long>(std::llround(parte))) + "%";
}

std::string resumoDaMissao(const MissaoLonga& m) {
  const std::string duracao = duracaoCurtaDaMissao(std::chrono::milliseconds(m.duracao(agoraMs())));
  return tituloDaMissao(m) + "\n" + t("Estado") + ": " + t(visualDaMissao(m.estado, false).rotulo) + "\n" +
         t("Modelo") + ": " + modeloDaMissao(m) + "\n" + t("Executor") + ": " + executorDaMissao(m) + "\n" +
         t("Ciclo") + " " + std::to_string(m.ciclo) + " · " + duracao + "\n" + t("Custo") + ": " + custoDaMissao(m);
}

bool missaoNoFiltro(const MissaoLonga& m, FiltroDeMissoes filtro) {
  switch (filtro) {
  case FiltroDeMissoes::todas: return true;
  case FiltroDeMissoes::execucao: return m.emAndamento();
  case FiltroDeMissoes::pausadas: return m.estado == EstadoMissaoLonga::pausada;
  case FiltroDeMissoes::concluidas: return m.estado == EstadoMissaoLonga::concluida;
  case FiltroDeMissoes::falhas:
    return m.estado == EstadoMissaoLonga::parada || m.estado == EstadoMissaoLonga::limiteAtingido;
  }
  return false;
}

const char* rotuloDoFiltro(FiltroDeMissoes filtro) {
  switch (filtro) {
  case FiltroDeMissoes::todas: return "Todas";
  case FiltroDeMissoes::execucao: return "Em execução";
  case FiltroDeMissoes::pausadas: return "Pausadas";
  case FiltroDeMissoes::concluidas: return "Concluídas";
  case FiltroDeMissoes::falhas: return "Falhas";
  }
  return "Todas";
}

std::vector<MissaoLonga> filtrarMissoes(const std::vector<MissaoLonga>& missoes, const std::string& busca,
                                        FiltroDeMissoes filtro) {
  const std::string consulta = base::minusculas(base::aparar(busca));
  std::vector<MissaoLonga> r;
  for (const MissaoLonga& m : missoes) {
    if (!missaoNoFiltro(m, filtro)) continue;
    if (!consulta.empty()) {
      bool achou = false;
      for (const std::string* campo : {&m.pedido, &m.modelo, &m.provedorId, &m.executor})
        if (base::minusculas(*campo).find(consulta) != std::string::npos) achou = true;
      if (!achou) continue;
    }
    r.push_back(m);
  }
  std::stable_sort(r.begin(), r.end(), [](const MissaoLonga& a, const MissaoLonga& b) {
    if (a.emAndamento() != b.emAndamento()) return a.emAndamento();
    return a.atualizadaEm > b.atualizadaEm;
  });
  return r;
}

std::vector<AcaoDaMissao> acoesDaMissao(const MissaoLonga& m, bool controles) {
  std::vector<AcaoDaMissao> r;
  const bool retomavel = m.estado == EstadoMissaoLonga::pausada || m.estado == EstadoMissaoLonga::aguardandoContinuacao;
  if (controles && m.emAndamento()) r.push_back(AcaoDaMissao::pausar);
  if (controles && retomavel) r.push_back(AcaoDaMissao::retomar);
  if (controles && m.emAndamento()) r.push_back(AcaoDaMissao::parar);
  r.push_back(AcaoDaMissao::abrirConversa);
  r.push_back(AcaoDaMissao::copiarResumo);
  return r;
}

const char* rotuloDaAcao(AcaoDaMissao acao) {
  switch (acao) {
  case AcaoDaMissao::abrirConversa: return "Abrir conversa";
  case AcaoDaMissao::pausar: return "Pausar";
  case AcaoDaMissao::retomar: return "Retomar";
  case AcaoDaMissao::parar: return "Parar missão";
  case AcaoDaMissao::copiarResumo: return "Copiar resumo";
  }
  return "";
}

const char* iconeDaAcao(AcaoDaMissao acao) {
  switch (acao) {
  case AcaoDaMissao::abrirConversa: return "mail-unread-symbolic";
  case AcaoDaMissao::pausar: return "media-playback-pause-symbolic";
  case AcaoDaMissao::retomar: return "media-playback-start-symbolic";
  case AcaoDaMissao::parar: return "process-stop-symbolic";
  case AcaoDaMissao::copiarResumo: return "edit-copy-symbolic";
  }
  return "";
}

const char* chaveDaAcao(AcaoDaMissao acao) {
  switch (acao) {
  case AcaoDaMissao::abrirConversa: return "missao-abrir";
  case AcaoDaMissao::pausar: return "missao-pausar";
  case AcaoDaMissao::retomar: return "missao-retomar";
  case AcaoDaMissao::parar: return "missao-parar";
  case AcaoDaMissao::copiarResumo: return "missao-copiar";
  }
  return "";
}

base::Tarefa<void> agirNaMissao(GtkWidget* contexto, MissaoLonga m, AcaoDaMissao acao) {
  // Another account's mission, or one whose conversation is gone, is not
  // this person's to steer.
  if (!conversaVisivel(m.conversaId)) co_return;
  switch (acao) {
  case AcaoDaMissao::abrirConversa: {
    auto abrir = abrirConversaDaMissao(m);
    co_await std::move(abrir);
    break;
  }
  case AcaoDaMissao::pausar: {
    auto pausar = pausarMissao(m);
    co_await std::move(pausar);
    break;
  }
  case AcaoDaMissao::retomar: {
    auto retomar = retomarMissao(contexto, m);
    co_await std::move(retomar);
    break;
  }
  case AcaoDaMissao::parar: {
    auto parar = pararMissao(m);
    co_await std::move(parar);
    break;
  }
  case AcaoDaMissao::copiarResumo: {
    const std::string resumo = resumoDaMissao(m);
    if (contexto) {
      copiarComAviso(contexto, resumo, t("Resumo copiado"));
    } else {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), resumo.c_str(), -1);
    }
    break;
  }
  }
}

} // namespace zerezi
