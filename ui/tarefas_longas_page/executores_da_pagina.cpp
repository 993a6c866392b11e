// The external executors card of the settings tab: the home cloud, the
// person's own executors with their add, edit, test and remove, and the
// page's quiet probes and refreshes.
#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/projetos/metricas_projeto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/tarefas_longas_page/estado_da_pagina.hpp"
#include "ui/tarefas_longas_page/executor_no_formulario.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

std::string hostDe(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string h = u && g_uri_get_host(u) ? g_uri_get_host(u) : url;
  if (u) g_uri_unref(u);
  return h;
}

// ---- test ----

base::Tarefa<DiagnosticoExecutorExterno> diagnosticarAgora(ConfiguracaoExecutorExterno c) {
  DiagnosticoExecutorExterno d;
  try {
    auto cliente = std::make_unique<ClienteExecutorExterno>(_clienteDoExecutor(c));
    auto diag = cliente->diagnosticar();
    d = co_await std::move(diag);
  } catch (const std::exception& e) {
    d.erro = base::aparar(e.what());
  }
  co_return d;
}

base::Tarefa<void> testarExecutor(PaginaTarefasLongas* p, std::weak_ptr<int> vida, ConfiguracaoExecutorExterno c) {
  auto diag = diagnosticarAgora(c);
  DiagnosticoExecutorExterno d = co_await std::move(diag);
  if (vida.expired()) co_return;
  p->diagnosticos[c.id] = d;
  if (!paginaMostrada(*p)) co_return;
  p->redesenhar();
  if (!d.capacidades) {
    _avisarNaPagina(*p, d.erro);
    co_return;
  }
  std::string plataformas;
  for (const auto& x : d.capacidades->platforms) plataformas += (plataformas.empty() ? "" : ", ") + x;
  _avisarNaPagina(*p, t(std::string("Conectado")) + " · " + plataformas + " · " + t(std::string("Concorrência")) + ": " +
                 std::to_string(d.capacidades->concurrencyLimit));
}

// ---- add and edit ----

struct CamposDoExecutor {
  std::string nome;
  std::string endpoint;
  std::string token;
  bool rede = false;
};

// The dialog's fields once "Salvar" closed it; none for anything else.
base::Tarefa<std::optional<CamposDoExecutor>> perguntarExecutor(GtkWidget* origem,
                                                                const std::optional<ConfiguracaoExecutorExterno>& atual) {
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "dialogo-executor");
  gtk_window_set_title(GTK_WINDOW(d), t(atual ? "Editar executor" : "Adicionar executor"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 520, -1);
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
  gtk_container_set_border_width(GTK_CONTAINER(grade), 16);
  GtkWidget* nome = _campoDoDialogo(grade, 0, "executor-nome", t("Nome"), atual ? atual->name : "");
  GtkWidget* endpoint = _campoDoDialogo(grade, 1, "executor-endpoint", t("Endpoint HTTPS"), atual ? atual->endpoint : "");
  gtk_entry_set_input_purpose(GTK_ENTRY(endpoint), GTK_INPUT_PURPOSE_URL);
  gtk_entry_set_placeholder_text(GTK_ENTRY(endpoint), "https://build.exemplo.com/zerezi");
  GtkWidget* token = _campoDoDialogo(grade, 2, "executor-token", t("Token no cofre (opcional)"), "");
  gtk_entry_set_visibility(GTK_ENTRY(token), FALSE);
  gtk_entry_set_invisible_char(GTK_ENTRY(token), 0x2022);
  gtk_entry_set_input_purpose(GTK_ENTRY(token), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_grid_attach(GTK_GRID(grade),
                  rotuloDaPagina(t(atual ? "Deixe vazio para manter o token atual." : "O token não entra no catálogo nem nos logs."),
                         "dim-label"),
                  0, 6, 1, 1);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* rRede = rotuloDaPagina(t("Permitir rede durante o build"));
  gtk_box_pack_start(GTK_BOX(linha), rRede, TRUE, TRUE, 0);
  GtkWidget* rede = gtk_switch_new();
  gtk_widget_set_name(rede, "executor-rede");
  atk_object_set_name(gtk_widget_get_accessible(rede), t("Permitir rede durante o build"));
  gtk_switch_set_active(GTK_SWITCH(rede), atual && atual->networkAllowed);
  gtk_box_pack_end(GTK_BOX(linha), rede, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grade), linha, 0, 7, 1, 1);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), grade, TRUE, TRUE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL), "executor-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(salvar, "executor-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(nome);
  std::optional<CamposDoExecutor> r;
  // The awaiter owns the dialog: the fields are read before it goes.
  g_signal_connect(d, "response", G_CALLBACK((+[](GtkDialog* dd, gint resposta, gpointer dado) {
                     if (resposta != GTK_RESPONSE_ACCEPT) return;
                     auto* x = static_cast<std::optional<CamposDoExecutor>*>(dado);
                     auto texto = [dd](const char* n) {
                       GtkWidget* w = GTK_WIDGET(g_object_get_data(G_OBJECT(dd), n));
                       return std::string(gtk_entry_get_text(GTK_ENTRY(w)));
                     };
                     *x = CamposDoExecutor{
                         .nome = base::aparar(texto("nome")),
                         .endpoint = base::aparar(texto("endpoint")),
                         .token = texto("token"),
                         .rede = gtk_switch_get_active(GTK_SWITCH(g_object_get_data(G_OBJECT(dd), "rede"))) == TRUE};
                   })),
                   &r);
  g_object_set_data(G_OBJECT(d), "nome", nome);
  g_object_set_data(G_OBJECT(d), "endpoint", endpoint);
  g_object_set_data(G_OBJECT(d), "token", token);
  g_object_set_data(G_OBJECT(d), "rede", rede);
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    co_await espera;
  }
  co_return r;
}

base::Tarefa<void> editarExecutor(PaginaTarefasLongas* p, std::weak_ptr<int> vida,
                                  std::optional<ConfiguracaoExecutorExterno> atual) {
  auto perguntar = perguntarExecutor(p->raiz, atual);
  const std::optional<CamposDoExecutor> campos = co_await std::move(perguntar);
  if (!campos || vida.expired() || !paginaMostrada(*p)) co_return;
  const std::int64_t agora =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const FormularioDoExecutor f{.nome = campos->nome, .endpoint = campos->endpoint, .token = campos->token,
                               .redePermitida = campos->rede};
  const ConfiguracaoExecutorExterno c = configuracaoDoFormulario(f, atual, agora);
  Store& store = p->estado.store;
  try {
    // Validation, the token and the file as one step: a refused save keeps no token.
    auto salvar =
        CatalogoExecutoresExternos::instance().salvarComToken(c, base::aparar(campos->token), cofreDoExecutorNaLoja(store));
    co_await std::move(salvar);
  } catch (const std::exception& e) {
    if (!vida.expired()) _avisarNaPagina(*p, e.what());
  }
}

base::Tarefa<void> removerExecutor(PaginaTarefasLongas* p, std::weak_ptr<int> vida, ConfiguracaoExecutorExterno c) {
  auto perguntar = acoes::perguntar(p->raiz, "dialogo-remover-executor", t("Remover executor?"),
                                    t("Isto remove somente a conexão deste aparelho."),
                                    {{.rotulo = t("Remover"), .resposta = "remover", .perigo = true}});
  const auto r = co_await std::move(perguntar);
  if (r != "remover") co_return;
  Store& store = p->estado.store;
  if (!c.vaultReference.empty()) try {
      co_await store.deleteKey(c.vaultReference);
    } catch (const std::exception&) {
    }
  try {
    co_await CatalogoExecutoresExternos::instance().remover(c.id);
  } catch (const std::exception& e) {
    if (!vida.expired()) _avisarNaPagina(*p, e.what());
  }
}

void acaoExecutor(PaginaTarefasLongas& p, const ConfiguracaoExecutorExterno& c, const std::string& acao) {
  if (acao == "test") base::disparar(testarExecutor(&p, p.vida, c), "[executores] testar");
  if (acao == "edit") base::disparar(editarExecutor(&p, p.vida, c), "[executores] editar");
  if (acao == "remove") base::disparar(removerExecutor(&p, p.vida, c), "[executores] remover");
  if (acao == "run") _novaExecucaoExterna(p, c);
}

// ---- the card ----

base::Tarefa<void> conectarNuvem(PaginaTarefasLongas* p, std::weak_ptr<int> vida) {
  p->conectandoNuvem = true;
  p->redesenhar();
  ResultadoDaNuvemDaCasa r;
  try {
    auto conectar = p->estado.conectarNuvemDaCasa();
    r = co_await std::move(conectar);
  } catch (const std::exception& e) {
    r.motivo = e.what();
  }
  if (vida.expired() || !paginaMostrada(*p)) co_return;
  p->conectandoNuvem = false;
  p->redesenhar();
  if (!r.ok) {
    _avisarNaPagina(*p, r.motivo);
    co_return;
  }
  if (const auto c = CatalogoExecutoresExternos::instance().porId(CatalogoExecutoresExternos::kNuvemDaCasa))
    co_await testarExecutor(p, vida, *c);
}

GtkWidget* nuvemDaCasa(PaginaTarefasLongas& p) {
  const auto c = CatalogoExecutoresExternos::instance().porId(CatalogoExecutoresExternos::kNuvemDaCasa);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "nuvem-da-casa");
  GtkWidget* icone = gtk_image_new_from_icon_name("weather-overcast-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), c ? "sucesso" : "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDaPagina(t("Nuvem da casa")), FALSE, FALSE, 0);
  std::string sub;
  if (!c) {
    sub = t("Build no servidor da Tamsel, com limite de CPU, memória e tempo por tarefa.");
  } else {
    sub = t(std::string("Conectada")) + " · " + hostDe(c->endpoint);
    auto d = p.diagnosticos.find(c->id);
    if (d != p.diagnosticos.end() && d->second.capacidades)
      sub += " · " + t(std::string("Capacidade")) + ": " + std::to_string(d->second.capacidades->concurrencyLimit);
  }
  gtk_box_pack_start(GTK_BOX(textos), rotuloDaPagina(sub, "dim-label", c ? 4 : 0), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* controle = nullptr;
  if (p.conectandoNuvem) {
    controle = gtk_spinner_new();
    gtk_widget_set_size_request(controle, 18, 18);
    gtk_spinner_start(GTK_SPINNER(controle));
    atk_object_set_name(gtk_widget_get_accessible(controle), t("Conectando"));
  } else {
    controle = gtk_button_new_with_label(t(c ? "Reconectar" : "Conectar"));
    gtk_widget_set_name(controle, "nuvem-conectar");
    gtk::aoClicar(controle, [&p] { base::disparar(conectarNuvem(&p, p.vida), "[executores] nuvem da casa"); });
  }
  gtk_widget_set_valign(controle, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), controle, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* menuDoExecutor(PaginaTarefasLongas& p, const ConfiguracaoExecutorExterno& c) {
  GtkWidget* botao = gtk_menu_button_new();
  gtk_widget_set_name(botao, ("executor-opcoes-" + c.id).c_str());
  gtk_widget_set_tooltip_text(botao, t("Opções"));
  atk_object_set_name(gtk_widget_get_accessible(botao), (t(std::string("Opções")) + " · " + c.name).c_str());
  gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
  GtkWidget* menu = gtk_menu_new();
  struct Item {
    const char* texto;
    const char* valor;
  };
  for (const Item& i : {Item{"Nova execução", "run"}, Item{"Testar conexão", "test"}, Item{"Editar", "edit"},
                        Item{"Excluir", "remove"}}) {
    GtkWidget* item = gtk_menu_item_new_with_label(t(i.texto));
    gtk_widget_set_name(item, (std::string("executor-") + i.valor + "-" + c.id).c_str());
    const std::string id = c.id;
    const std::string valor = i.valor;
    auto* f = new std::function<void()>([&p, id, valor] {
      if (const auto atual = CatalogoExecutoresExternos::instance().porId(id)) acaoExecutor(p, *atual, valor);
    });
    g_signal_connect_data(
        item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), f,
        [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(botao), menu);
  return botao;
}

GtkWidget* linhaDoExecutor(PaginaTarefasLongas& p, const ConfiguracaoExecutorExterno& c) {
  const auto it = p.diagnosticos.find(c.id);
  const DiagnosticoExecutorExterno* d = it == p.diagnosticos.end() ? nullptr : &it->second;
  const bool disponivel = d && d->capacidades;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("executor-" + c.id).c_str());
  GtkWidget* icone = gtk_image_new_from_icon_name("network-server-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), disponivel ? "sucesso" : "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), rotuloDaPagina(c.name), FALSE, FALSE, 0);
  if (d) {
    GtkWidget* estado = gtk_label_new(nullptr);
    gtk_widget_set_name(estado, ("executor-estado-" + c.id).c_str());
    gchar* m = g_markup_printf_escaped("<span size='small' weight='bold'>%s</span>",
                                       t(disponivel ? "Disponível" : "Indisponível"));
    gtk_label_set_markup(GTK_LABEL(estado), m);
    g_free(m);
    gtk_style_context_add_class(gtk_widget_get_style_context(estado), disponivel ? "sucesso" : "error");
    gtk_box_pack_start(GTK_BOX(topo), estado, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), topo, FALSE, FALSE, 0);
  std::vector<std::string> partes{hostDe(c.endpoint)};
  if (d) partes.push_back(std::to_string(d->latencia.count()) + " ms");
  if (disponivel) {
    const auto& k = *d->capacidades;
    if (!k.system.empty()) partes.push_back(k.architecture.empty() ? k.system : k.system + " " + k.architecture);
    if (!k.executorVersion.empty()) partes.push_back("v" + k.executorVersion);
    partes.push_back(t(std::string("Capacidade")) + ": " + std::to_string(k.concurrencyLimit));
    if (k.freeDiskBytes > 0) partes.push_back(t(std::string("Espaço livre")) + ": " + formatarBytesProjeto(k.freeDiskBytes));
  }
  if (d && !d->erro.empty()) partes.push_back(d->erro);
  std::string sub;
  for (const auto& x : partes) sub += (sub.empty() ? "" : " · ") + x;
  gtk_box_pack_start(GTK_BOX(textos), rotuloDaPagina(sub, "dim-label", 2), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* menu = menuDoExecutor(p, c);
  gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), menu, FALSE, FALSE, 0);
  return linha;
}

base::Tarefa<void> sondarTodos(PaginaTarefasLongas* p, std::weak_ptr<int> vida,
                               std::vector<ConfiguracaoExecutorExterno> itens) {
  for (const auto& c : itens) {
    auto diag = diagnosticarAgora(c);
    DiagnosticoExecutorExterno d = co_await std::move(diag);
    if (vida.expired()) co_return;
    p->diagnosticos[c.id] = std::move(d);
    p->redesenhar();
  }
  p->sondandoExecutores = false;
}

base::Tarefa<void> atualizarExternas(PaginaTarefasLongas* p, std::weak_ptr<int> vida) {
  try {
    co_await ExecucoesExternas::instance().reconciliar(CatalogoExecutoresExternos::instance());
  } catch (const std::exception&) {
  }
  if (!vida.expired()) p->atualizandoExternas = false;
}

} // namespace

void _avisarNaPagina(PaginaTarefasLongas& p, const std::string& texto) {
  avisarNoTopo(p.raiz, AvisoNoTopo{.texto = texto});
}

ClienteExecutorExterno _clienteDoExecutor(const ConfiguracaoExecutorExterno& c) {
  const auto& criar = ExecucoesExternas::instance().criarCliente;
  if (!criar) throw FalhaDeEstadoDoExecutor(t("Transporte de executor externo indisponível."));
  c.validar();
  return criar(c);
}

GtkWidget* _campoDoDialogo(GtkWidget* grade, int linha, const char* nome, const std::string& rotuloDoCampo,
                           const std::string& valor) {
  GtkWidget* r = rotuloDaPagina(rotuloDoCampo);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotuloDoCampo.c_str());
  gtk_widget_set_hexpand(e, TRUE);
  gtk_grid_attach(GTK_GRID(grade), r, 0, linha * 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), e, 0, linha * 2 + 1, 1, 1);
  return e;
}

void instalarEstiloDaPagina() {
  // Tried again until a screen exists to take the style.
  static bool css = false;
  if (!css)
    css = gtk::instalarCss(
      ".tarefas-longas-caixa { border-radius: 16px; border: 1px solid alpha(@borders, 0.55);"
      " background-color: alpha(@theme_base_color, 0.6); padding: 14px; transition: all 200ms; }"
      "button.tarefas-longas-aba.selecionado { background: alpha(#2563EB, 0.14); }"
      "button.tarefas-longas-aba.selecionado label { font-weight: bold; }");
}

GtkWidget* _caixa(GtkWidget* filho) {
  instalarEstiloDaPagina();
  GtkWidget* quadro = gtk_event_box_new();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "tarefas-longas-caixa");
  gtk_box_pack_start(GTK_BOX(caixa), filho, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(quadro), caixa);
  return quadro;
}

GtkWidget* _executoresExternos(PaginaTarefasLongas& p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, "executores-externos");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("weather-overcast-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* textos = textosDaLinha(t("Onde o build roda"),
                                    t("O build roda na nuvem da casa ou num executor seu, conectado por HTTPS; custo e "
                                      "capacidade ficam com o serviço escolhido."));
  gtk_box_pack_start(GTK_BOX(topo), textos, TRUE, TRUE, 0);
  GtkWidget* adicionar = gtk::botaoDeIcone("list-add-symbolic", "executor-adicionar", t("Adicionar executor"));
  gtk::aoClicar(adicionar, [&p] { base::disparar(editarExecutor(&p, p.vida, std::nullopt), "[executores] adicionar"); });
  gtk_widget_set_valign(adicionar, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(topo), adicionar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), nuvemDaCasa(p), FALSE, FALSE, 0);
  const auto& itens = CatalogoExecutoresExternos::instance().itens();
  if (itens.empty()) {
    GtkWidget* vazio = rotuloDaPagina(t("Nenhum executor externo configurado."), "dim-label");
    gtk_widget_set_name(vazio, "executores-vazio");
    gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
  }
  for (const auto& c : itens) {
    gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linhaDoExecutor(p, c), FALSE, FALSE, 0);
  }
  if (GtkWidget* historico = _historicoExterno(p)) {
    gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), historico, FALSE, FALSE, 0);
  }
  return _caixa(caixa);
}

void _sondarExecutores(PaginaTarefasLongas& p) {
  const auto& itens = CatalogoExecutoresExternos::instance().itens();
  if (p.sondandoExecutores || itens.empty()) return;
  p.sondandoExecutores = true;
  base::disparar(sondarTodos(&p, p.vida, itens), "[executores] sondar");
}

void _atualizarExecucoesExternas(PaginaTarefasLongas& p) {
  if (p.atualizandoExternas) return;
  p.atualizandoExternas = true;
  base::disparar(atualizarExternas(&p, p.vida), "[executores] atualizar execuções");
}

} // namespace zerezi
