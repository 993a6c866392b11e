#include "ui/provedores/pagina_conta_oficial.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/presets/presets.hpp"
#include "textos/idioma.hpp"
#include "ui/provedores/bloco_de_versao.hpp"
#include "ui/provedores/dialogo_instalacao_oficial.hpp"
#include "ui/provedores/editor_de_provedor.hpp"
#include "ui/provedores/paineis_de_modelos.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::steady_clock;
constexpr auto kDuracaoDaVigia = std::chrono::seconds(600);

struct PaginaDaConta : std::enable_shared_from_this<PaginaDaConta> {
  PaginaDaConta(AppState& e, const Preset* preset, const ProviderProfile* perfil) : estado(e), ed(e, preset, perfil) {}
  ~PaginaDaConta() { pararVigia(); }

  AppState& estado;
  EditorDeProvedor ed;
  bool vivo = true;
  guint vigia = 0;
  Relogio::time_point vigiaDesde;
  bool aguardandoLogin = false;
  bool salvoAqui = false;
  std::function<void(const ProviderProfile&)> aoConectar;

  GtkWidget *raiz, *statusTitulo, *statusIcone, *statusSub, *giro, *desconectar, *conectar, *versao, *modelos;
  GtkWidget *atualizarStatus, *testarCode, *faixa, *faixaTexto, *matriz;

  void pararVigia() {
    if (vigia) g_source_remove(vigia);
    vigia = 0;
  }
  void atualizar();
  void avisarConexao() {
    if (!salvoAqui || !aoConectar || !ed.estadoConta || !ed.estadoConta->conectado) return;
    auto f = std::move(aoConectar);
    aoConectar = nullptr;
    f(ed.p);
  }
};

PaginaDaConta* paginaDaContaDe(gpointer d) { return static_cast<PaginaDaConta*>(d); }

void PaginaDaConta::atualizar() {
  if (!vivo) return;
  const auto& e = ed.estadoConta;
  const bool conectado = e && e->conectado;
  const bool instalado = e && e->instalado;
  const char* titulo = conectado ? "Conectado" : (e && !e->instalado) ? "Cliente oficial não instalado" : "Conta não conectada";
  gtk_label_set_text(GTK_LABEL(statusTitulo), t(titulo));
  gtk_image_set_from_icon_name(GTK_IMAGE(statusIcone), conectado ? "emblem-ok-symbolic" : "security-medium-symbolic",
                               GTK_ICON_SIZE_DND);
  estiloLocal(statusIcone, conectado ? "color: #2e9d4f;" : "");
  gtk_label_set_text(GTK_LABEL(statusSub),
                     e ? e->mensagem.c_str() : t("A assinatura e o token permanecem no cliente oficial deste computador."));
  gtk_widget_set_visible(giro, ed.ocupado);
  gtk_widget_set_visible(desconectar, !ed.ocupado && conectado);
  gtk_widget_set_visible(conectar, !ed.ocupado && !conectado);
  const bool instalar = e && !e->instalado;
  gtk_button_set_label(GTK_BUTTON(conectar), t(instalar ? "Instalar" : "Conectar"));
  gtk_button_set_image(GTK_BUTTON(conectar),
                       gtk_image_new_from_icon_name(instalar ? "system-software-install-symbolic" : "system-users-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_visible(versao, instalado);
  gtk::esvaziar(modelos);
  if (conectado && !ed.p.models.empty()) {
    GtkWidget* legenda = gtk_label_new(t("Modelos disponíveis"));
    gtk_label_set_xalign(GTK_LABEL(legenda), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(legenda), "dim-label");
    gtk_box_pack_start(GTK_BOX(modelos), legenda, FALSE, FALSE, 0);
    GtkWidget* chips = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
    for (const auto& m : ed.p.models) {
      GtkWidget* chip = gtk_label_new(motorDeTurnos(estado).rotuloDoModelo(m, ed.p.presetId).c_str());
      gtk_widget_set_name(chip, m == ed.p.model ? "conta-oficial-modelo-atual" : "conta-oficial-modelo");
      estiloLocal(chip, estiloDePilula(m == ed.p.model ? kCorPrimaria : "@theme_fg_color"));
      gtk_container_add(GTK_CONTAINER(chips), chip);
    }
    gtk_box_pack_start(GTK_BOX(modelos), chips, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(modelos);
  gtk_widget_set_sensitive(atualizarStatus, !ed.ocupado);
  gtk_widget_set_sensitive(testarCode, !ed.ocupado && instalado);
  gtk_widget_set_visible(faixa, ed.mensagem.has_value());
  gtk_label_set_text(GTK_LABEL(faixaTexto), ed.mensagem ? ed.mensagem->c_str() : "");
  gtk_widget_set_name(faixa, ed.mensagemOk ? "provedor-mensagem-ok" : "provedor-mensagem-erro");
  estiloLocal(faixa, ed.mensagemOk ? "background-color: alpha(#2e9d4f, 0.14); border-radius: 8px; padding: 10px;"
                                   : "background-color: alpha(@error_color, 0.14); border-radius: 8px; padding: 10px;");
  gtk::esvaziar(matriz);
  if (GtkWidget* m = matrizCertificacaoCode(ed.p, ed.campos.modelo, ed.versaoCliente))
    gtk_box_pack_start(GTK_BOX(matriz), m, FALSE, FALSE, 0);
}

base::Tarefa<void> recarregarModelos(std::shared_ptr<PaginaDaConta> pg) {
  try {
    ProviderProfile* daLista = nullptr;
    for (auto& q : provedoresEMotores(pg->estado).providers)
      if (q.id() == pg->ed.p.id()) daLista = &q;
    if (!daLista) co_return; // the tool's own model query comes with the official runtime
    auto busca = provedoresEMotores(pg->estado).fetchModels(daLista);
    co_await std::move(busca);
    if (!pg->vivo) co_return;
    for (const auto& q : provedoresEMotores(pg->estado).providers) {
      if (q.id() != pg->ed.p.id()) continue;
      pg->ed.p.models = q.models;
      pg->ed.p.model = q.model;
      pg->ed.p.modelInfo = q.modelInfo;
      pg->ed.campos.modelo = q.model;
    }
    pg->atualizar();
  } catch (const std::exception&) {
    // The chips keep the previous list.
  }
}

base::Tarefa<void> carregarEstado(std::shared_ptr<PaginaDaConta> pg) {
  const std::string id = pg->ed.p.runtimeId;
  auto leitura = RuntimeOficial::estado(id);
  auto versao = RuntimeOficial::versaoInstalada(id);
  EstadoRuntimeOficial e = co_await std::move(leitura);
  std::string v = co_await std::move(versao);
  if (!pg->vivo) co_return;
  const bool novo = e.conectado && !(pg->ed.estadoConta && pg->ed.estadoConta->conectado);
  pg->ed.estadoConta = e;
  pg->ed.versaoCliente = linhaDaVersao(v);
  if (e.conectado && pg->aguardandoLogin) {
    pg->aguardandoLogin = false;
    pg->ed.mensagem.reset();
  }
  if (e.conectado) pg->pararVigia();
  pg->atualizar();
  pg->avisarConexao();
  if (novo) {
    auto modelos = recarregarModelos(pg);
    co_await std::move(modelos);
  }
}

void vigiarLogin(PaginaDaConta* pg) {
  pg->pararVigia();
  pg->vigiaDesde = Relogio::now();
  pg->vigia = g_timeout_add_seconds(
      3,
      +[](gpointer d) -> gboolean {
        auto* pg = paginaDaContaDe(d);
        if (!pg->vivo || Relogio::now() - pg->vigiaDesde > kDuracaoDaVigia) {
          pg->vigia = 0;
          return G_SOURCE_REMOVE;
        }
        base::disparar(carregarEstado(pg->shared_from_this()), "ler o estado da conta oficial");
        return G_SOURCE_CONTINUE;
      },
      pg);
}

base::Tarefa<void> salvarPerfil(std::shared_ptr<PaginaDaConta> pg) {
  ProviderProfile perfil = pg->ed.coletar();
  auto gravacao = provedoresEMotores(pg->estado).saveProvider(perfil, std::nullopt);
  co_await std::move(gravacao);
  auto ativo = provedoresEMotores(pg->estado).setActiveProvider(perfil.id());
  co_await std::move(ativo);
  pg->salvoAqui = true;
}

base::Tarefa<void> conectar(std::shared_ptr<PaginaDaConta> pg) {
  auto& ed = pg->ed;
  ed.ocupado = true;
  pg->atualizar();
  const std::string id = ed.p.runtimeId;
  try {
    auto leitura = RuntimeOficial::estado(id);
    ed.estadoConta = co_await std::move(leitura);
    if (!ed.estadoConta->instalado) {
      auto dialogo = abrirDialogoInstalacaoOficial(id, ed.p.name);
      const bool instalou = co_await std::move(dialogo);
      if (!instalou || !pg->vivo) {
        if (pg->vivo) {
          ed.ocupado = false;
          pg->atualizar();
        }
        co_return;
      }
      auto outra = RuntimeOficial::estado(id);
      ed.estadoConta = co_await std::move(outra);
      if (!ed.estadoConta->instalado) throw std::runtime_error(ed.estadoConta->mensagem);
    }
    if (ed.estadoConta->conectado) {
      auto s = salvarPerfil(pg);
      co_await std::move(s);
      ed.mensagem = "Conta já conectada no cliente oficial. " + ed.estadoConta->mensagem;
      ed.mensagemOk = true;
    } else {
      auto s = salvarPerfil(pg);
      co_await std::move(s);
      auto login = RuntimeOficial::iniciarLogin(id);
      const InicioLoginOficial inicio = co_await std::move(login);
      if (inicio.url) {
        try {
          auto abertura = AberturaDeUrls::instance().abrir(*inicio.url);
          co_await std::move(abertura);
        } catch (const std::exception&) {
          throw std::runtime_error("Não consegui abrir a página oficial de login.");
        }
      }
      if (pg->vivo) {
        ed.mensagem = t(inicio.mensagem);
        ed.mensagemOk = true;
        pg->aguardandoLogin = !inicio.jaConectado;
        if (!inicio.jaConectado) vigiarLogin(pg.get());
      }
    }
  } catch (const std::exception& e) {
    ed.mensagem = e.what();
    ed.mensagemOk = false;
  }
  if (!pg->vivo) co_return;
  ed.ocupado = false;
  pg->atualizar();
  pg->avisarConexao();
}

base::Tarefa<void> desconectar(std::shared_ptr<PaginaDaConta> pg) {
  auto& ed = pg->ed;
  ed.ocupado = true;
  ed.mensagem.reset();
  pg->atualizar();
  try {
    auto saida = RuntimeOficial::desconectar(ed.p.runtimeId);
    const ResultadoLogoutRuntime r = co_await std::move(saida);
    if (!pg->vivo) co_return;
    if (r.desconectado) {
      const std::string& id = ed.p.runtimeId;
      ed.estadoConta = EstadoRuntimeOficial{true, false, t(r.mensagem), id == "codex" || id == "claude"};
    }
    ed.mensagem = t(r.mensagem);
    ed.mensagemOk = true;
  } catch (const std::exception& e) {
    if (!pg->vivo) co_return;
    ed.mensagem = e.what();
    ed.mensagemOk = false;
  }
  ed.ocupado = false;
  pg->atualizar();
}

void confirmarDesconexao(PaginaDaConta* pg) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "conta-oficial-desconectar-dialogo");
  gtk_window_set_title(GTK_WINDOW(d), t("Desconectar conta oficial?"));
  GtkWidget* topo = gtk_widget_get_toplevel(pg->raiz);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  GtkWidget* l = gtk_label_new(t("Isso encerra a sessão deste provedor neste computador. O cliente continua instalado "
                                 "e você pode conectar novamente quando quiser."));
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL),
                      "conta-oficial-desconectar-nao");
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Desconectar"), GTK_RESPONSE_OK),
                      "conta-oficial-desconectar-sim");
  g_object_set_data_full(G_OBJECT(d), "zerezi-pagina", new std::shared_ptr<PaginaDaConta>(pg->shared_from_this()),
                         [](gpointer p) { delete static_cast<std::shared_ptr<PaginaDaConta>*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* d, gint r, gpointer) {
                     auto pg = *static_cast<std::shared_ptr<PaginaDaConta>*>(g_object_get_data(G_OBJECT(d), "zerezi-pagina"));
                     gtk_widget_destroy(GTK_WIDGET(d));
                     if (r == GTK_RESPONSE_OK && pg->vivo) base::disparar(desconectar(pg), "desconectar a conta oficial");
                   }),
                   nullptr);
  gtk_widget_show_all(d);
}

base::Tarefa<void> testarCode(std::shared_ptr<PaginaDaConta> pg) {
  pg->ed.ocupado = true;
  pg->ed.mensagem.reset();
  pg->atualizar();
  auto teste = pg->ed.testar();
  co_await std::move(teste);
  if (pg->vivo) pg->atualizar();
}

GtkWidget* rotuloDaConta(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* botao(const char* texto, const char* icone, const char* nome, GCallback aoClicar, PaginaDaConta* pg) {
  GtkWidget* b = gtk_button_new_with_label(t(texto));
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  g_signal_connect(b, "clicked", aoClicar, pg);
  return b;
}

} // namespace

GtkWidget* PaginaContaOficial(AppState& estado, const Preset* preset, const ProviderProfile* perfil,
                              std::function<void(const ProviderProfile&)> aoConectar) {
  auto pg = std::make_shared<PaginaDaConta>(estado, preset, perfil);
  pg->aoConectar = std::move(aoConectar);
  PaginaDaConta* P = pg.get();
  const ProviderProfile& p = pg->ed.p;

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "pagina_conta_oficial");
  pg->raiz = raiz;
  GtkWidget* barra = rotuloDaConta(t("Assinaturas oficiais"), "conta-oficial-barra");
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "titulo");
  gtk_widget_set_margin_start(barra, 12);
  gtk_widget_set_margin_top(barra, 12);
  gtk_widget_set_margin_bottom(barra, 12);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk::colunaRolavelCentrada(raiz, 12, 360);

  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(cab), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_DIALOG), FALSE,
                     FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = rotuloDaConta(p.name, "conta-oficial-nome");
  estiloLocal(nome, "font-weight: bold; font-size: 1.4em;");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  const Preset* doPerfil = p.presetId ? presets::presetById(*p.presetId) : nullptr;
  if (doPerfil && !doPerfil->dica.empty()) {
    GtkWidget* dica = rotuloDaConta(t(doPerfil->dica));
    gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), dica, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cab), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cab, FALSE, FALSE, 0);

  GtkWidget* status = gtk_frame_new(nullptr);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 12);
  gtk_container_add(GTK_CONTAINER(status), linha);
  pg->statusIcone = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(linha), pg->statusIcone, FALSE, FALSE, 0);
  GtkWidget* st = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  pg->statusTitulo = rotuloDaConta("", "conta-oficial-status");
  estiloLocal(pg->statusTitulo, "font-weight: bold;");
  pg->statusSub = rotuloDaConta("", "conta-oficial-status-mensagem");
  gtk_label_set_lines(GTK_LABEL(pg->statusSub), 3);
  gtk_label_set_ellipsize(GTK_LABEL(pg->statusSub), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(st), pg->statusTitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(st), pg->statusSub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), st, TRUE, TRUE, 0);
  pg->giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(pg->giro));
  pg->desconectar = botao("Desconectar", "system-log-out-symbolic", "conta-oficial-desconectar",
                          G_CALLBACK(+[](GtkButton*, gpointer d) {
                            if (!paginaDaContaDe(d)->ed.ocupado) confirmarDesconexao(paginaDaContaDe(d));
                          }),
                          P);
  gtk_button_set_relief(GTK_BUTTON(pg->desconectar), GTK_RELIEF_NONE);
  pg->conectar = botao("Conectar", "system-users-symbolic", "conta-oficial-conectar",
                       G_CALLBACK(+[](GtkButton*, gpointer d) {
                         if (!paginaDaContaDe(d)->ed.ocupado)
                           base::disparar(conectar(paginaDaContaDe(d)->shared_from_this()), "conectar a conta oficial");
                       }),
                       P);
  for (GtkWidget* w : {pg->giro, pg->desconectar, pg->conectar}) {
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), w, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), status, FALSE, FALSE, 0);

  pg->versao = BlocoDeVersaoDoProvedor(p.runtimeId, false);
  gtk_box_pack_start(GTK_BOX(coluna), pg->versao, FALSE, FALSE, 0);
  pg->modelos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(coluna), pg->modelos, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(acoes, GTK_ALIGN_END);
  pg->atualizarStatus = botao("Atualizar status", "view-refresh-symbolic", "conta-oficial-atualizar",
                              G_CALLBACK(+[](GtkButton*, gpointer d) {
                                base::disparar(carregarEstado(paginaDaContaDe(d)->shared_from_this()),
                                               "ler o estado da conta oficial");
                              }),
                              P);
  pg->testarCode = botao("Testar Code", "system-run-symbolic", "conta-oficial-testar-code",
                         G_CALLBACK(+[](GtkButton*, gpointer d) {
                           if (!paginaDaContaDe(d)->ed.ocupado)
                             base::disparar(testarCode(paginaDaContaDe(d)->shared_from_this()), "testar a conta oficial");
                         }),
                         P);
  gtk_box_pack_start(GTK_BOX(acoes), pg->atualizarStatus, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(acoes), pg->testarCode, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), acoes, FALSE, FALSE, 0);

  GtkWidget* nota = rotuloDaConta(t("Este perfil usa somente o cliente oficial. Modelos, autenticação e limites são definidos "
                             "pelo provedor; não há URL, chave de API, temperatura ou ajustes de modelo para editar aqui."));
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  pg->faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  pg->faixaTexto = rotuloDaConta("", "provedor-mensagem-texto");
  gtk_label_set_selectable(GTK_LABEL(pg->faixaTexto), TRUE);
  gtk_box_pack_start(GTK_BOX(pg->faixa), pg->faixaTexto, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), pg->faixa, FALSE, FALSE, 0);
  pg->matriz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), pg->matriz, FALSE, FALSE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina", new std::shared_ptr<PaginaDaConta>(pg),
                         [](gpointer p) { delete static_cast<std::shared_ptr<PaginaDaConta>*>(p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     paginaDaContaDe(d)->vivo = false;
                     paginaDaContaDe(d)->pararVigia();
                   }),
                   P);
  // Back in the foreground: a sign-in finished in the browser or the tool shows up.
  g_signal_connect(raiz, "hierarchy-changed", G_CALLBACK(+[](GtkWidget* raiz, GtkWidget*, gpointer) {
                     GtkWidget* topo = gtk_widget_get_toplevel(raiz);
                     if (!GTK_IS_WINDOW(topo) || g_object_get_data(G_OBJECT(raiz), "zerezi-retorno")) return;
                     g_object_set_data(G_OBJECT(raiz), "zerezi-retorno", topo);
                     g_signal_connect_object(topo, "notify::is-active", G_CALLBACK(+[](GObject* janela, GParamSpec*, gpointer r) {
                                               if (!gtk_window_is_active(GTK_WINDOW(janela))) return;
                                               auto* pg = static_cast<std::shared_ptr<PaginaDaConta>*>(
                                                   g_object_get_data(G_OBJECT(r), "zerezi-pagina"));
                                               if (pg && (*pg)->vivo && !(*pg)->ed.ocupado)
                                                 base::disparar(carregarEstado(*pg), "ler o estado da conta oficial");
                                             }),
                                             raiz, G_CONNECT_DEFAULT);
                   }),
                   nullptr);
  gtk_widget_show_all(raiz);
  for (GtkWidget* w : {pg->giro, pg->desconectar, pg->conectar, pg->versao, pg->faixa})
    gtk_widget_set_no_show_all(w, TRUE);
  pg->atualizar();
  base::disparar(carregarEstado(pg), "ler o estado da conta oficial");
  return raiz;
}

} // namespace zerezi
