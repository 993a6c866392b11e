// The settings tab of the long-missions page: what the conversation can do
// remotely and, with controls, how much of the computer long missions use.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/missoes/capacidades_remotas.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"
#include "ui/tarefas_longas_page/estado_da_pagina.hpp"
#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"
#include "ui/tarefas_longas_page/textos_dos_ajustes.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using isolamento_tarefa::NivelIsolamentoTarefa;

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

// ---- save and apply ----

struct Identidade {
  std::string dono;
  std::string conta;
  std::string provedor;
  std::string baseUrl;
  std::string contexto;
  ClienteSsh* ssh = nullptr;
  bool operator==(const Identidade&) const = default;
};

Identidade identidadeDe(const PaginaTarefasLongas& p) {
  Identidade i;
  i.dono = p.estado.store.chaveDoDonoDasTarefas();
  if (p.estado.conta) i.conta = p.estado.conta->id;
  if (const ProviderProfile* s = p.estado.syncProvider()) {
    i.provedor = s->id();
    i.baseUrl = s->baseUrl;
  }
  i.contexto = p.contextoAgora();
  i.ssh = p.clienteSsh;
  return i;
}

using Acao = std::function<base::Tarefa<void>()>;

base::Tarefa<void> salvarEAplicarAgora(PaginaTarefasLongas* p, std::weak_ptr<int> vida, Acao acao) {
  const Identidade antes = identidadeDe(*p);
  p->salvando = true;
  p->redesenhar();
  auto mesma = [&] { return !vida.expired() && paginaMostrada(*p) && identidadeDe(*p) == antes; };
  try {
    auto rodar = acao();
    co_await std::move(rodar);
    if (mesma()) {
      p->redesenhar();
      auto aplicar = Tarefas::instance().aplicarPerfilAoTrabalhoAtual();
      const int pausadas = co_await std::move(aplicar);
      const int parciais = Tarefas::instance().prioridadesParciaisDaConta();
      if (mesma() && (parciais >= 1 || pausadas >= 1))
        avisarNoTopo(p->raiz, AvisoNoTopo{.conteudo = AvisoPrioridadeParcial(parciais >= 1, pausadas)});
    }
  } catch (const std::exception&) {
    if (mesma())
      avisarNoTopo(p->raiz, AvisoNoTopo{.texto = t("Não consegui aplicar o perfil a uma tarefa em andamento. Confira "
                                                   "o acompanhamento antes de continuar.")});
  }
  if (vida.expired()) co_return;
  p->salvando = false;
  if (paginaMostrada(*p)) p->redesenhar();
}

void salvarEAplicar(PaginaTarefasLongas& p, Acao acao) {
  if (p.salvando) return;
  base::disparar(salvarEAplicarAgora(&p, p.vida, std::move(acao)), "[tarefas longas] aplicar o perfil");
}

// A limit chosen by hand makes the profile custom first, from what was shown.
void mudarLimite(PaginaTarefasLongas& p, base::Tarefa<void> (Store::*setter)(std::int64_t), std::int64_t valor) {
  Store& s = p.estado.store;
  const std::optional<HardwareTarefaLonga> hw = p.hardwareSsh;
  salvarEAplicar(p, [&s, setter, valor, hw]() -> base::Tarefa<void> {
    co_await s.setPerfilTarefaLonga(PerfilTarefaLonga::personalizado, hw);
    co_await (s.*setter)(valor);
  });
}

base::Tarefa<void> escolherPerfilAgora(PaginaTarefasLongas* p, std::weak_ptr<int> vida, PerfilTarefaLonga perfil) {
  const std::string contexto = p->contextoAgora();
  if (perfil == PerfilTarefaLonga::maximo) {
    auto perguntar = acoes::perguntar(p->raiz, "dialogo-perfil-maximo", t("Máximo"),
                                      t("Use somente em um computador dedicado. Pode reduzir a resposta dos outros "
                                        "programas."),
                                      {{.rotulo = t("Usar perfil"), .resposta = "sim", .preenchido = true}});
    const auto r = co_await std::move(perguntar);
    if (vida.expired() || !paginaMostrada(*p) || r != "sim" || p->contextoAgora() != contexto) {
      if (!vida.expired()) p->redesenhar();
      co_return;
    }
  }
  Store& s = p->estado.store;
  const std::optional<HardwareTarefaLonga> hw = p->hardwareSsh;
  salvarEAplicar(*p, [&s, perfil, hw] { return s.setPerfilTarefaLonga(perfil, hw); });
}

// A plain setting: written, then the tab shows it.
void gravar(PaginaTarefasLongas& p, base::Tarefa<void> escrita, std::function<void()> depois = {}) {
  base::disparar(
      [](PaginaTarefasLongas* p, std::weak_ptr<int> vida, base::Tarefa<void> e,
         std::function<void()> depois) -> base::Tarefa<void> {
        co_await std::move(e);
        if (vida.expired()) co_return;
        if (depois) depois();
        p->redesenhar();
      }(&p, p.vida, std::move(escrita), std::move(depois)),
      "[tarefas longas] gravar um ajuste");
}

// ---- items ----

GtkWidget* cabecalhoDaAba(const PaginaTarefasLongas& p) {
  const bool informa = p.acompanhar || p.modoPareado();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "tarefas-longas-cabecalho");
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("mark-location-symbolic", GTK_ICON_SIZE_DND), FALSE,
                     FALSE, 0);
  GtkWidget* textos =
      textosDaLinha(t(informa ? "Acompanhar tarefas" : "Seu computador, no seu ritmo"),
                    t(informa ? "Acompanhe o trabalho do executor. Configure os limites no computador que executa a "
                                "tarefa."
                              : "Escolha quanto do computador o Zerezi pode usar. Cada ciclo salva um checkpoint antes "
                                "de continuar."),
                    true);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  return linha;
}

SituacaoRemota situacaoDe(const PaginaTarefasLongas& p) {
  SituacaoRemota s;
  if (!p.estado.current) return s;
  s.codigo = p.estado.current->codigo;
  if (auto m = MissoesLongas::instance().daConversa(p.estado.current->id())) {
    const std::string ex = executorDaMissao(*m);
    auto d = p.diagnosticos.find(ex);
    s.executorOnline = !ex.empty() && d != p.diagnosticos.end() && d->second.capacidades.has_value();
  }
  const auto projeto = p.projeto();
  s.temProjeto = projeto.has_value();
  if (projeto) {
    s.local = projeto->onde == OndeMora::local && Projetos::instance().daquiMesmo(*projeto);
    s.redeOnline = projeto->onde == OndeMora::rede && p.pareadoAtual() && p.pareadoConectado;
    const Terminal* t = Terminais::instance().existente(p.estado.current->id());
    s.sshConectado = projeto->onde == OndeMora::ssh && t && t->conectado();
  }
  return s;
}

GtkWidget* capacidades(const PaginaTarefasLongas& p) {
  const CapacidadesRemotas c = capacidadesRemotasPara(situacaoDe(p));
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  struct Chip {
    const char* texto;
    const char* icone;
    bool vale;
    const char* nome;
  };
  for (const Chip& x : {Chip{"Acompanhar", "view-reveal-symbolic", c.acompanhar, "capacidade-acompanhar"},
                        Chip{"Controlar", "preferences-system-symbolic", c.controlar, "capacidade-controlar"},
                        Chip{"Executar", "media-playback-start-symbolic", c.executar, "capacidade-executar"}}) {
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    const std::string texto = t(x.texto);
    nomear(chip, x.nome, texto + (x.vale ? " ✓" : ""));
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), x.vale ? "sucesso" : "dim-label");
    gtk_box_pack_start(GTK_BOX(chip),
                       gtk_image_new_from_icon_name(x.vale ? "object-select-symbolic" : x.icone, GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(chip), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(chips), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
  if (!c.executar && !c.motivo.empty()) gtk_box_pack_start(GTK_BOX(caixa), rotuloDaPagina(t(c.motivo), "dim-label"), FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* caixaDoPerfil(PaginaTarefasLongas& p) {
  const HardwareTarefaLonga h = p.hardwareDaTela();
  const LimitesTarefaLonga l = p.estado.store.limitesParaHardware(h);
  const PerfilTarefaLonga atual = p.estado.store.perfilTarefaLonga();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(caixa),
                     rotuloDaPagina(t("Roda neste computador, não no servidor do Zerezi. Em SSH, usa o hardware do host "
                              "remoto.")),
                     FALSE, FALSE, 0);
  if (Tarefas::instance().prioridadesParciaisDaConta() > 0)
    gtk_box_pack_start(GTK_BOX(caixa), AvisoPrioridadeParcial(true, 0), FALSE, FALSE, 0);
  GtkWidget* chips = gtk_flow_box_new();
  gtk_widget_set_name(chips, "perfis-tarefa-longa");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(chips), 4);
  GSList* grupo = nullptr;
  std::vector<std::pair<GtkWidget*, PerfilTarefaLonga>> botoes;
  for (const auto& [perfil, texto] : rotulosDosPerfis(p.hardwareSsh.has_value())) {
    GtkWidget* b = gtk_radio_button_new_with_label(grupo, t(texto));
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("perfil-") + nomeDoPerfil(perfil)).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), perfil == atual);
    gtk_widget_set_sensitive(b, !p.salvando);
    gtk_container_add(GTK_CONTAINER(chips), b);
    botoes.emplace_back(b, perfil);
  }
  // Connected once every chip shows the stored profile, so drawing chooses nothing.
  for (auto& [b, perfil] : botoes)
    gtk::aoClicar(b, [&p, b = b, perfil = perfil] {
      if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)) || perfil == p.estado.store.perfilTarefaLonga()) return;
      base::disparar(escolherPerfilAgora(&p, p.vida, perfil), "[tarefas longas] escolher o perfil");
    });
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
  GtkWidget* resumo = rotuloDaPagina(resumoDoPerfil(l, h));
  gtk_widget_set_name(resumo, "perfil-resumo");
  gtk_box_pack_start(GTK_BOX(caixa), resumo, FALSE, FALSE, 0);
  const char* prioridade = !h.medido ? "Hardware não medido: limites conservadores."
                           : atual == PerfilTarefaLonga::foco
                               ? "Mais espaço para você usar o computador. Prioridade ociosa."
                               : "Prioridade baixa para manter os outros programas respondendo.";
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDaPagina(t(prioridade), "dim-label"), FALSE, FALSE, 0);
  if (l.simultaneas > 1)
    gtk_box_pack_start(GTK_BOX(caixa), rotuloDaPagina(t("O orçamento de CPU e memória é dividido entre as tarefas."), "dim-label"),
                       FALSE, FALSE, 0);
  const std::string aviso = p.estado.store.avisoProtecaoTarefaLonga();
  if (!aviso.empty()) gtk_box_pack_start(GTK_BOX(caixa), rotuloDaPagina(t(aviso)), FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = textosDaLinha(
      t("Mostrar métricas no painel pareado"),
      t("Só números de CPU, memória e disco, pelo canal privado autorizado. Desligado por padrão."));
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  nomear(chave, "compartilhar-metricas", t("Mostrar métricas no painel pareado"));
  gtk_switch_set_active(GTK_SWITCH(chave), p.estado.store.compartilharMetricasCodigo());
  g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     auto& p = *static_cast<PaginaTarefasLongas*>(d);
                     gravar(p, p.estado.store.setCompartilharMetricasCodigo(gtk_switch_get_active(GTK_SWITCH(o))));
                   }),
                   &p);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  return _caixa(caixa);
}

GtkWidget* chaveComLinha(const char* nome, const std::string& texto, const std::string& linha, bool valor, bool ativa,
                         std::function<void(bool)> aoMudar) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = textosDaLinha(texto, linha);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  nomear(chave, nome, texto);
  gtk_switch_set_active(GTK_SWITCH(chave), valor);
  gtk_widget_set_sensitive(chave, ativa);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  auto* f = new std::function<void(bool)>(std::move(aoMudar));
  g_signal_connect_data(
      chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)));
      }),
      f, [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); }, GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  return caixa;
}

// One field of the policy grid: tag, label, list, hint.
GtkWidget* campo(const CampoDaPolitica& c, std::function<void(const std::string&)> aoMudar) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(caixa, 290, -1);
  if (c.intenso) {
    GtkWidget* tag = rotuloDaPagina(t(*c.intenso ? "Uso intenso" : "Uso leve"), *c.intenso ? "aviso" : "dim-label");
    gtk_widget_set_name(tag, (std::string(c.nome) + "-uso").c_str());
    gtk_box_pack_start(GTK_BOX(caixa), tag, FALSE, FALSE, 0);
  }
  GtkWidget* r = rotuloDaPagina(t(c.rotulo));
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  GtkWidget* lista = gtk_combo_box_text_new();
  nomear(lista, c.nome, t(c.rotulo));
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), lista);
  for (const auto& [valor, texto] : c.opcoes) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(lista), valor.c_str(), texto.c_str());
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(lista), c.atual.c_str());
  auto* f = new std::function<void(const std::string&)>(std::move(aoMudar));
  g_signal_connect_data(
      lista, "changed", G_CALLBACK(+[](GtkComboBox* b, gpointer d) {
        if (const char* id = gtk_combo_box_get_active_id(b)) (*static_cast<std::function<void(const std::string&)>*>(d))(id);
      }),
      f, [](gpointer d, GClosure*) { delete static_cast<std::function<void(const std::string&)>*>(d); },
      GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(caixa), lista, FALSE, FALSE, 0);
  if (c.dica) {
    GtkWidget* dica = rotuloDaPagina(t(c.dica), "dim-label");
    // A wrapped hint asks for its whole line otherwise, and two fields never share a row.
    gtk_label_set_max_width_chars(GTK_LABEL(dica), 36);
    gtk_box_pack_start(GTK_BOX(caixa), dica, FALSE, FALSE, 0);
  }
  return caixa;
}

std::int64_t numero(const std::string& s) { return std::stoll(s); }

void aoMudarCampo(PaginaTarefasLongas& p, const std::string& nome, const std::string& v) {
  Store& s = p.estado.store;
  if (nome == "campo-duracao") return gravar(p, s.setDuracaoMaximaTarefaLongaMinutos(numero(v)));
  if (nome == "campo-rede") return gravar(p, s.setPoliticaRedeTarefaLonga(v), [&p] { p.iniciarIsolamento(); });
  if (nome == "campo-perda-rede") return gravar(p, s.setPerdaRedeTarefaLonga(v));
  if (nome == "campo-perda-ssh") return gravar(p, s.setPerdaSshTarefaLonga(v));
  if (nome == "campo-orcamento") return gravar(p, s.setOrcamentoTarefaLongaCentavos(numero(v)));
  struct Limite {
    const char* nome;
    base::Tarefa<void> (Store::*setter)(std::int64_t);
  };
  for (const Limite& l : {Limite{"campo-simultaneas", &Store::setMaxTarefasLongasSimultaneas},
                          Limite{"campo-processos", &Store::setMaxProcessosLocaisTarefaLonga},
                          Limite{"campo-processos-por-tarefa", &Store::setMaxProcessosPorTarefaLonga},
                          Limite{"campo-memoria", &Store::setMemoriaMaximaPorTarefaLongaMb},
                          Limite{"campo-cpu", &Store::setCpuMaximaPorTarefaLongaPercentual},
                          Limite{"campo-reserva", &Store::setReservaMinimaDiscoTarefaLongaMb}})
    if (nome == l.nome) return mudarLimite(p, l.setter, numero(v));
}

GtkWidget* caixaDaPolitica(PaginaTarefasLongas& p) {
  Store& s = p.estado.store;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(caixa),
                     chaveComLinha("missoes-longas-ativas", t("Usar missões longas em Código"),
                                   t("Mantém a retomada manual disponível mesmo quando desligado."),
                                   s.tarefasLongasAtivas(), true,
                                   [&p](bool v) { gravar(p, p.estado.store.setTarefasLongasAtivas(v)); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa),
                     chaveComLinha("continuar-apos-checkpoint", t("Continuar após checkpoint válido"),
                                   t("Não repete ações incertas e pausa quando dois ciclos não demonstram progresso "
                                     "novo."),
                                   s.continuarTarefaLongaAutomaticamente(), s.tarefasLongasAtivas(),
                                   [&p](bool v) { gravar(p, p.estado.store.setContinuarTarefaLongaAutomaticamente(v)); }),
                     FALSE, FALSE, 0);
  // Two columns from 620 wide (two fields of 290 and the gaps), else one.
  GtkWidget* grade = gtk_flow_box_new();
  gtk_widget_set_name(grade, "politica-campos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(grade), 2);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 12);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 12);
  const ValoresDaPolitica v{.duracao = s.duracaoMaximaTarefaLongaMinutos(),
                            .rede = s.politicaRedeTarefaLonga(),
                            .perdaRede = s.perdaRedeTarefaLonga(),
                            .perdaSsh = s.perdaSshTarefaLonga(),
                            .orcamento = s.orcamentoTarefaLongaCentavos()};
  const LimitesTarefaLonga recomendados = LimitesTarefaLonga::calcular(p.hardwareDaTela(), PerfilTarefaLonga::recomendado);
  for (const CampoDaPolitica& c : camposDaPolitica(p.limitesDaTela(), recomendados, v)) {
    GtkWidget* f = campo(c, [&p, nome = std::string(c.nome)](const std::string& valor) { aoMudarCampo(p, nome, valor); });
    gtk_container_add(GTK_CONTAINER(grade), f);
  }
  gtk_box_pack_start(GTK_BOX(caixa), grade, FALSE, FALSE, 0);
  return _caixa(caixa);
}

GtkWidget* resumoDosLimites(const PaginaTarefasLongas& p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, "resumo-dos-limites");
  std::optional<ProtecaoNaTela> protecao;
  if (!p.hardwareSsh) {
    ProtecaoNaTela x;
    x.forte = p.diagnosticoIsolamento && p.diagnosticoIsolamento->nivel == NivelIsolamentoTarefa::forte;
    x.verificando = !p.diagnosticoIsolamento;
    if (p.diagnosticoIsolamento) {
      x.mecanismo = p.diagnosticoIsolamento->mecanismo;
      x.detalhe = p.diagnosticoIsolamento->diagnostico;
    }
    protecao = x;
  }
  for (const auto& [linha, explicacao] : linhasDoResumo(p.limitesDaTela(), protecao)) {
    gtk_box_pack_start(GTK_BOX(caixa), textosDaLinha(linha, explicacao), FALSE, FALSE, 0);
  }
  return _caixa(caixa);
}

void encherAvancado(PaginaTarefasLongas& p, GtkWidget* dentro) {
  if (g_object_get_data(G_OBJECT(dentro), "cheio")) return;
  g_object_set_data(G_OBJECT(dentro), "cheio", GINT_TO_POINTER(1));
  gtk_box_pack_start(GTK_BOX(dentro), caixaDaPolitica(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), resumoDosLimites(p), FALSE, FALSE, 0);
  gtk_widget_show_all(dentro);
}

GtkWidget* avancado(PaginaTarefasLongas& p) {
  GtkWidget* textos = textosDaLinha(t("Avançado"), t("Limites, rede e orçamento"), true);
  GtkWidget* e = gtk_expander_new(nullptr);
  gtk_expander_set_label_widget(GTK_EXPANDER(e), textos);
  nomear(e, "tarefas-longas-avancado", t("Avançado"));
  const PerfilTarefaLonga perfil = p.estado.store.perfilTarefaLonga();
  const HardwareTarefaLonga h = p.hardwareDaTela();
  const std::string chave = std::string(nomeDoPerfil(perfil)) + "/" + std::to_string(h.nucleos) + "/" +
                            std::to_string(h.memoriaMb) + "/" + std::to_string(h.medido) + "/" +
                            std::to_string(reinterpret_cast<std::uintptr_t>(p.clienteSsh));
  if (chave != p.chaveDoAvancado) {
    p.chaveDoAvancado = chave;
    p.avancadoAberto = perfil == PerfilTarefaLonga::personalizado;
  }
  gtk_expander_set_expanded(GTK_EXPANDER(e), p.avancadoAberto);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(dentro, 8);
  gtk_container_add(GTK_CONTAINER(e), dentro);
  // The eleven fields are made when first opened: most visits never do.
  if (gtk_expander_get_expanded(GTK_EXPANDER(e))) encherAvancado(p, dentro);
  g_object_set_data(G_OBJECT(e), "dentro", dentro);
  g_signal_connect(e, "notify::expanded", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     auto& p = *static_cast<PaginaTarefasLongas*>(d);
                     p.avancadoAberto = gtk_expander_get_expanded(GTK_EXPANDER(o));
                     if (p.avancadoAberto) encherAvancado(p, GTK_WIDGET(g_object_get_data(o, "dentro")));
                   }),
                   &p);
  return e;
}

GtkWidget* botao(const char* nome, const char* icone, const std::string& texto, std::function<void()> f) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk::aoClicar(b, std::move(f));
  return b;
}

void pendurar(GtkWidget* coluna, GtkWidget* w) { gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0); }

} // namespace

void montarAjustesDaPagina(PaginaTarefasLongas& p, GtkWidget* coluna) {
  gtk::esvaziar(coluna);
  pendurar(coluna, cabecalhoDaAba(p));
  pendurar(coluna, capacidades(p));
  if (p.comControles()) {
    pendurar(coluna, caixaDoPerfil(p));
    pendurar(coluna, botao("acompanhar-tarefas", "computer-symbolic", t("Acompanhar tarefas"), [&p] {
               if (Navegador* n = navegadorDe(p.raiz)) n->empilhar(tarefasLongasPage(p.estado, true));
             }));
    pendurar(coluna, avancado(p));
    pendurar(coluna, tituloDaPagina(t("Executores externos")));
    pendurar(coluna, _executoresExternos(p));
  }
  const auto revisao = MissoesLongas::instance().aguardandoRevisao();
  if (!revisao.empty()) {
    pendurar(coluna, tituloDaPagina(t("Regressões aguardando revisão humana")));
    for (const auto& c : revisao) pendurar(coluna, cartaoCenarioRegressao(c));
  }
  pendurar(coluna, botao("exportar-diagnostico", "document-save-symbolic", t("Exportar diagnóstico sanitizado"), [&p] {
             PaginasDosAjustes::abrir("diagnostico", p.estado, p.raiz);
           }));
  gtk_widget_show_all(coluna);
}

} // namespace zerezi
