#include "ui/mcp_eventos_painel/painel_eventos_mcp.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "data/registros/valor_json.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/mcp_eventos_painel/descanso_mcp.hpp"
#include "ui/mcp_relatorios/tela_da_conta_mcp.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace eventos_mcp {

std::int64_t amanhaAMeiaNoiteMs(std::int64_t agoraMs) {
  GDateTime* agora = g_date_time_new_from_unix_local(agoraMs / 1000);
  int ano = 0, mes = 0, dia = 0;
  g_date_time_get_ymd(agora, &ano, &mes, &dia);
  g_date_time_unref(agora);
  // Midnight of today plus one day keeps the wall clock at 00:00 across a
  // change of summer time.
  GDateTime* hoje = g_date_time_new_local(ano, mes, dia, 0, 0, 0);
  GDateTime* amanha = g_date_time_add_days(hoje, 1);
  const std::int64_t r = g_date_time_to_unix(amanha) * 1000;
  g_date_time_unref(amanha);
  g_date_time_unref(hoje);
  return r;
}

std::string instanteLocal(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return {};
  char* s = g_date_time_format(d, "%Y-%m-%d %H:%M:%S");
  g_date_time_unref(d);
  char milis[16];
  g_snprintf(milis, sizeof milis, ".%03d", static_cast<int>(ms % 1000));
  std::string r = std::string(s ? s : "") + milis;
  g_free(s);
  return r;
}

} // namespace eventos_mcp

ServicoDeEventos ServicoDeEventos::daConta() {
  ServicoDeEventos s;
  s.tipos = [](Mcp& mcp, ServidorMcp servidor) { return McpEventosApi::tipos(mcp, std::move(servidor)); };
  s.listarAssinaturas = [] { return McpEventosApi::listarAssinaturas(); };
  s.preferencias = [](std::string slug) { return McpEventosApi::preferencias(std::move(slug)); };
  s.salvarPreferencias = [](std::string slug, PreferenciasDeEventos p) {
    return McpEventosApi::salvarPreferencias(std::move(slug), std::move(p));
  };
  s.ligar = [](Mcp& mcp, ServidorMcp servidor, std::vector<std::string> tipos) {
    return McpEventosApi::ligarNotificacoes(mcp, std::move(servidor), std::move(tipos));
  };
  s.desligar = [](Mcp& mcp, ServidorMcp servidor, AssinaturaDeEventos a) {
    return McpEventosApi::desligarNotificacoes(mcp, std::move(servidor), std::move(a));
  };
  s.equipes = [] {
    std::vector<std::string> ids;
    for (const auto& e : EquipeEstado::instance().equipes()) ids.push_back(e.id);
    return ids;
  };
  s.equipe = [](std::string equipeId) -> base::Tarefa<ValorJson> {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({equipeId}));
    const nlohmann::json resposta = co_await std::move(pedido);
    co_return ValorJson(nlohmann::ordered_json::parse(resposta.dump()));
  };
  s.agoraMs = [] { return static_cast<std::int64_t>(g_get_real_time() / 1000); };
  s.relatorios = ServicoDosRelatorios::daConta();
  return s;
}

namespace {

constexpr int kDescansoInicioPadrao = 22 * 60;
constexpr int kDescansoFimPadrao = 7 * 60;

// What a save changes; the rest stays as the last load brought it.
struct MudancaDePreferencias {
  std::optional<std::vector<std::string>> desligados;
  std::optional<std::map<std::string, bool>> destinatarios;
  std::optional<int> inicio;
  std::optional<int> fim;
  std::optional<std::int64_t> silencio;
  bool limparDescanso = false;
  bool limparSilencio = false;
};

// The members of one team's answer into `membros` (user id, name), in the
// order first met; a later team's name wins.
void eventosMembrosDaEquipe(const nlohmann::ordered_json& resposta,
                            std::vector<std::pair<std::string, std::string>>& membros) {
  if (!resposta.is_object()) throw std::runtime_error("Equipe inválida.");
  auto it = resposta.find("membros");
  if (it == resposta.end() || it->is_null()) return;
  if (!it->is_array()) throw std::runtime_error("Equipe inválida.");
  for (const auto& m : *it) {
    if (!m.is_object()) continue;
    auto id = m.find("user_id");
    if (id == m.end() || !id->is_string() || id->get<std::string>().empty()) continue;
    const std::string uid = id->get<std::string>();
    auto nome = m.find("nome");
    const std::string n = nome != m.end() && nome->is_string() ? nome->get<std::string>() : uid;
    auto ja = std::find_if(membros.begin(), membros.end(), [&](const auto& p) { return p.first == uid; });
    if (ja == membros.end())
      membros.emplace_back(uid, n);
    else
      ja->second = n;
  }
}

// A switch is still inside its own signal when it tells of a change: the
// change, which draws the panel again, starts once that signal is over.
base::Tarefa<void> eventosDepoisDoSinal(base::Tarefa<void> mudanca) {
  co_await base::esperar(std::chrono::milliseconds(0));
  co_await std::move(mudanca);
}

struct Painel final : TelaDaContaMcp {
  AppState& estado;
  Mcp& mcp;
  ServidorMcp servidor;
  ServicoDeEventos servico;
  std::vector<TipoDeEventoMcp> tipos;
  std::vector<AssinaturaDeEventos> assinaturas;
  std::vector<std::pair<std::string, std::string>> membros;
  PreferenciasDeEventos preferencias;
  GtkWidget* corpo = nullptr;
  // The divider and the reports section, made once the server is compatible
  // so that an incompatible one asks the service nothing.
  GtkWidget* relatorios = nullptr;
  std::optional<ServicoDosRelatorios> servicoDosRelatorios;
  base::Ouvivel::Id ouvinteDoEstado = 0;
  base::Ouvivel::Id ouvinteDoMcp = 0;
  base::EscopoDeTarefas escopo;

  Painel(AppState& e, Mcp& m, ServidorMcp s, ServicoDeEventos sv)
      : TelaDaContaMcp(sv.conta), estado(e), mcp(m), servidor(std::move(s)), servico(std::move(sv)) {}

  bool compativel() const { return relatorios_mcp::comFerramentasDeEventos(mcp, servidor); }
  bool ligado() const {
    return std::any_of(assinaturas.begin(), assinaturas.end(), [](const auto& a) { return a.estado == "ativa"; });
  }
  bool desligado(const std::string& tipo) const {
    const auto& d = preferencias.tiposDesligados;
    return std::find(d.begin(), d.end(), tipo) != d.end();
  }

  base::Tarefa<void> carregar() override;
  void mostrar() override;
  base::Tarefa<void> salvar(MudancaDePreferencias m);
  base::Tarefa<void> alternar(bool valor);
  base::Tarefa<void> descanso();
  void mudar(base::Tarefa<void> acao, const char* oque) { escopo.disparar(fazer(std::move(acao)), oque); }
  void mudarDepoisDoSinal(base::Tarefa<void> acao, const char* oque) {
    escopo.disparar(eventosDepoisDoSinal(fazer(std::move(acao))), oque);
  }
  void contaMudou();
  void construir();
  void construirTipos();
  void construirSilencio();
  void construirDescanso();
  void construirEquipe();
  void parar();
};

// A member's switch: the panel and the user id it sets.
struct DestinatarioDoPainel {
  Painel* painel;
  std::string uid;
};

void eventosAoMudarDestinatario(GtkSwitch* s, GParamSpec*, gpointer d) {
  auto* x = static_cast<DestinatarioDoPainel*>(d);
  std::map<std::string, bool> destinatarios = x->painel->preferencias.destinatarios;
  destinatarios[x->uid] = gtk_switch_get_active(s);
  x->painel->mudarDepoisDoSinal(x->painel->salvar({.destinatarios = std::move(destinatarios)}),
                                "escolher quem da equipe recebe");
}

void eventosSoltarDestinatario(gpointer d, GClosure*) { delete static_cast<DestinatarioDoPainel*>(d); }

base::Tarefa<void> Painel::carregar() {
  const int minha = comecarCarga();
  const InstantaneoDaConta conta = guarda.capturar();
  auto vale = [this, minha] { return daCarga(minha); };
  if (!compativel()) {
    if (raiz) {
      carregando = false;
      mostrar();
    }
    co_return;
  }
  carregando = true;
  erro.reset();
  mostrar();
  try {
    auto pedidoDeTipos = servico.tipos(mcp, servidor);
    std::vector<TipoDeEventoMcp> novosTipos = co_await std::move(pedidoDeTipos);
    guarda.conferir(conta);
    auto pedidoDeAssinaturas = servico.listarAssinaturas();
    std::vector<AssinaturaDeEventos> todas = co_await std::move(pedidoDeAssinaturas);
    guarda.conferir(conta);
    auto pedidoDePreferencias = servico.preferencias(servidor.slug());
    PreferenciasDeEventos novas = co_await std::move(pedidoDePreferencias);
    guarda.conferir(conta);
    std::vector<std::pair<std::string, std::string>> novosMembros;
    for (const std::string& equipe : servico.equipes()) {
      auto pedidoDaEquipe = servico.equipe(equipe);
      const ValorJson resposta = co_await std::move(pedidoDaEquipe);
      guarda.conferir(conta);
      eventosMembrosDaEquipe(resposta.json(), novosMembros);
    }
    if (vale()) {
      tipos = std::move(novosTipos);
      preferencias = std::move(novas);
      assinaturas.clear();
      for (auto& a : todas)
        if (a.conexaoSlug == servidor.slug()) assinaturas.push_back(std::move(a));
      membros = std::move(novosMembros);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[eventos mcp] leitura falhou: %s", e.what());
    if (vale()) erro = t("Não consegui carregar os eventos do MCP.");
  }
  if (!vale()) co_return;
  carregando = false;
  mostrar();
}

base::Tarefa<void> Painel::salvar(MudancaDePreferencias m) {
  PreferenciasDeEventos p = preferencias;
  if (m.desligados) p.tiposDesligados = std::move(*m.desligados);
  if (m.limparSilencio)
    p.silenciadoAteMs.reset();
  else if (m.silencio)
    p.silenciadoAteMs = m.silencio;
  if (m.limparDescanso) {
    p.descansoInicio.reset();
    p.descansoFim.reset();
  } else {
    if (m.inicio) p.descansoInicio = m.inicio;
    if (m.fim) p.descansoFim = m.fim;
  }
  if (m.destinatarios) p.destinatarios = std::move(*m.destinatarios);
  auto pedido = servico.salvarPreferencias(servidor.slug(), std::move(p));
  co_await std::move(pedido);
}

base::Tarefa<void> Painel::alternar(bool valor) {
  if (valor) {
    std::vector<std::string> ids;
    for (const auto& tipo : tipos) ids.push_back(tipo.id);
    auto pedido = servico.ligar(mcp, servidor, std::move(ids));
    co_await std::move(pedido);
    co_return;
  }
  // A copy: a reload may replace the list while this waits.
  const std::vector<AssinaturaDeEventos> ativas = assinaturas;
  for (const auto& a : ativas) {
    if (a.estado != "ativa") continue;
    auto pedido = servico.desligar(mcp, servidor, a);
    co_await std::move(pedido);
  }
}

base::Tarefa<void> Painel::descanso() {
  const InstantaneoDaConta conta = guarda.capturar();
  auto pergunta = pedirHorarioDeDescanso(raiz, {preferencias.descansoInicio.value_or(kDescansoInicioPadrao),
                                                preferencias.descansoFim.value_or(kDescansoFimPadrao)});
  const std::optional<HorarioDeDescanso> escolhido = co_await std::move(pergunta);
  if (!escolhido || !raiz || !guarda.atual(conta)) co_return;
  auto acao = fazer(salvar({.inicio = escolhido->first, .fim = escolhido->second}));
  co_await std::move(acao);
}

void Painel::contaMudou() {
  if (guarda.atual(identidade)) return;
  identidade = guarda.capturar();
  tipos.clear();
  assinaturas.clear();
  membros.clear();
  preferencias = PreferenciasDeEventos{};
  escopo.disparar(carregar(), "ler os eventos do MCP");
}

void Painel::construirTipos() {
  GtkWidget* chips = gtk_flow_box_new();
  gtk_widget_set_name(chips, "mcp-eventos-tipos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(chips), 8);
  for (const auto& tipo : tipos) {
    GtkWidget* chip = gtk_toggle_button_new_with_label(tipo.nome.c_str());
    gtk_widget_set_name(chip, ("mcp-eventos-tipo-" + tipo.id).c_str());
    gtk_widget_set_tooltip_text(chip, tipo.descricao.empty() ? nullptr : tipo.descricao.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), !desligado(tipo.id));
    gtk_widget_set_sensitive(chip, controles());
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "chip");
    const std::string id = tipo.id;
    gtk::aoClicar(chip, [this, chip, id] {
      std::vector<std::string> d = preferencias.tiposDesligados;
      d.erase(std::remove(d.begin(), d.end(), id), d.end());
      if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(chip))) d.push_back(id);
      mudar(salvar({.desligados = std::move(d)}), "escolher os tipos de evento");
    });
    gtk_container_add(GTK_CONTAINER(chips), chip);
    // The focus goes straight to the chip, whose Space toggles it, not to the flow box's cell.
    gtk_widget_set_can_focus(gtk_widget_get_parent(chip), FALSE);
  }
  gtk_box_pack_start(GTK_BOX(corpo), chips, FALSE, FALSE, 0);
}

// Packs `w` at the end of the box `caixa`, at its natural size.
void eventosNoFim(GtkWidget* caixa, GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); }

void Painel::construirSilencio() {
  eventosNoFim(corpo, relatorios_mcp::rotulo("mcp-eventos-silenciar", t("Silenciar push")));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const bool ativo = controles();
  auto silenciar = [this](std::int64_t ate) { mudar(salvar({.silencio = ate}), "silenciar o push"); };
  for (int horas : {1, 8}) {
    const std::string rotulo = std::to_string(horas) + "h";
    auto ate = [this, horas] { return servico.agoraMs() + std::int64_t{horas} * 3600 * 1000; };
    eventosNoFim(linha, relatorios_mcp::botao("mcp-eventos-silenciar-" + rotulo, rotulo, ativo,
                                              [silenciar, ate] { silenciar(ate()); }));
  }
  eventosNoFim(linha, relatorios_mcp::botao("mcp-eventos-silenciar-amanha", t("Até amanhã"), ativo, [this, silenciar] {
                 silenciar(eventos_mcp::amanhaAMeiaNoiteMs(servico.agoraMs()));
               }));
  eventosNoFim(linha, relatorios_mcp::botao("mcp-eventos-reativar", t("Reativar push"), ativo, [this] {
                 mudar(salvar({.limparSilencio = true}), "reativar o push");
               }));
  eventosNoFim(corpo, linha);
  if (preferencias.silenciadoAteMs) {
    const std::string texto =
        std::string(t("Silenciado até")) + ": " + eventos_mcp::instanteLocal(*preferencias.silenciadoAteMs);
    eventosNoFim(corpo, relatorios_mcp::rotulo("mcp-eventos-silenciado", texto, "dim-label"));
  }
}

void Painel::construirDescanso() {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  eventosNoFim(linha, relatorios_mcp::botao("mcp-eventos-descanso", t("Horário de descanso"), controles(), [this] {
                 escopo.disparar(descanso(), "escolher o horário de descanso");
               }));
  if (preferencias.descansoInicio) {
    // A start without an end (never sent by this panel) shows the start alone.
    std::string texto = horarioDeEventoMcp(preferencias.descansoInicio).value_or("");
    if (auto fim = horarioDeEventoMcp(preferencias.descansoFim)) texto += " – " + *fim;
    eventosNoFim(linha, relatorios_mcp::rotulo("mcp-eventos-descanso-texto", texto));
    eventosNoFim(linha, relatorios_mcp::botao("mcp-eventos-descanso-limpar", t("Limpar"), controles(), [this] {
                   mudar(salvar({.limparDescanso = true}), "limpar o horário de descanso");
                 }));
  }
  eventosNoFim(corpo, linha);
}

void Painel::construirEquipe() {
  if (membros.empty()) return;
  eventosNoFim(corpo, relatorios_mcp::rotulo("mcp-eventos-equipe", t("Quem da equipe recebe"), "titulo"));
  for (const auto& [uid, nome] : membros) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), relatorios_mcp::rotulo(nullptr, nome), TRUE, TRUE, 0);
    GtkWidget* chave = gtk_switch_new();
    gtk_widget_set_name(chave, ("mcp-eventos-destinatario-" + uid).c_str());
    auto it = preferencias.destinatarios.find(uid);
    gtk_switch_set_active(GTK_SWITCH(chave), it != preferencias.destinatarios.end() && it->second);
    gtk_widget_set_sensitive(chave, controles());
    gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
    atk_object_set_name(gtk_widget_get_accessible(chave), nome.c_str());
    g_signal_connect_data(chave, "notify::active", G_CALLBACK(eventosAoMudarDestinatario),
                          new DestinatarioDoPainel{this, uid}, eventosSoltarDestinatario, G_CONNECT_DEFAULT);
    gtk_box_pack_start(GTK_BOX(linha), chave, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
  }
}

void Painel::construir() {
  construirTopo(corpo, "mcp-eventos", [this] { escopo.disparar(carregar(), "ler os eventos do MCP"); });
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca),
                     relatorios_mcp::rotulo("mcp-eventos-notificacoes", t("Receber notificações"), "titulo"), TRUE,
                     TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "mcp-eventos-ligado");
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(chave), t("Receber notificações"));
  gtk_switch_set_active(GTK_SWITCH(chave), ligado());
  const bool algumTipo = std::any_of(tipos.begin(), tipos.end(), [this](const auto& x) { return !desligado(x.id); });
  gtk_widget_set_sensitive(chave, controles() && (ligado() || algumTipo));
  g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                     auto* p = static_cast<Painel*>(d);
                     p->mudarDepoisDoSinal(p->alternar(gtk_switch_get_active(s)), "ligar ou desligar as notificações");
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(cabeca), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), cabeca, FALSE, FALSE, 0);
  construirTipos();
  construirSilencio();
  construirDescanso();
  construirEquipe();
}

void Painel::mostrar() {
  if (!raiz) return;
  const bool mostra = compativel();
  relatorios_mcp::reconstruirMantendoFoco(corpo, [this, mostra] {
    if (mostra) construir();
  });
  gtk_widget_show_all(corpo);
  if (mostra && servicoDosRelatorios) {
    // The box itself is kept out of show_all, so its children are shown one by one.
    GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_box_pack_start(GTK_BOX(relatorios), divisor, FALSE, FALSE, 0);
    GtkWidget* secao = SecaoRelatoriosProgramados(estado, servidor, mcp, std::move(*servicoDosRelatorios));
    gtk_box_pack_start(GTK_BOX(relatorios), secao, FALSE, FALSE, 0);
    servicoDosRelatorios.reset();
    gtk_widget_show(divisor);
    gtk_widget_show_all(secao);
  }
  gtk_widget_set_visible(relatorios, mostra);
}

void Painel::parar() {
  terminar();
  if (ouvinteDoEstado) estado.removerOuvinte(std::exchange(ouvinteDoEstado, 0));
  if (ouvinteDoMcp) mcp.removerOuvinte(std::exchange(ouvinteDoMcp, 0));
}

} // namespace

GtkWidget* PainelEventosDoMcp(AppState& estado, const ServidorMcp& servidor, Mcp& mcp, ServicoDeEventos servico) {
  ServicoDosRelatorios relatorios = servico.relatorios;
  if (!relatorios.conta) relatorios.conta = servico.conta;
  auto* p = new Painel(estado, mcp, servidor, std::move(servico));
  p->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(p->raiz, "mcp-eventos-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(p->raiz, TRUE);
  gtk_widget_set_hexpand(p->raiz, TRUE);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(coluna), p->corpo, FALSE, FALSE, 0);
  p->servicoDosRelatorios = std::move(relatorios);
  p->relatorios = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_no_show_all(p->relatorios, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->relatorios, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->raiz), coluna);
  // Tabbing through the panel scrolls the control with the focus into view.
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(coluna),
                                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p->raiz)));
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-eventos-mcp", p,
                         [](gpointer d) { delete static_cast<Painel*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Painel*>(d)->parar(); }),
                   p);
  p->ouvinteDoEstado = estado.adicionarOuvinte([p] { p->contaMudou(); });
  p->ouvinteDoMcp = mcp.adicionarOuvinte([p] {
    if (p->raiz) p->escopo.disparar(p->carregar(), "ler os eventos do MCP");
  });
  gtk_widget_show_all(p->raiz);
  p->escopo.disparar(p->carregar(), "ler os eventos do MCP");
  return p->raiz;
}

GtkWidget* PainelEventosDoMcp(AppState& estado, const ServidorMcp& servidor, Mcp& mcp) {
  return PainelEventosDoMcp(estado, servidor, mcp, ServicoDeEventos::daConta());
}

} // namespace zerezi
