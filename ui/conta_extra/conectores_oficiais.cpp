#include "ui/conta_extra/conectores_oficiais.hpp"

#include <gtk/gtk.h>

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/provedores/estado_do_provedor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

// Title and text of a connector's dialog.
using Descricao = std::pair<std::string, std::string>;

const char* semConta() { return t("Entre na sua conta para conectar serviços."); }

struct Conectores {
  OpcoesDosConectores opcoes;
  GtkWidget* raiz = nullptr; // nullptr once the block is gone
  GtkWidget* corpo = nullptr;
  std::vector<nlohmann::json> conectores;
  bool carregando = true;
  std::optional<std::string> erro;
  std::optional<std::string> trabalhando;

  ContextoDaContaApi contexto;
  InstantaneoDaConta conta;
  base::EscopoDeTarefas escopo;

  explicit Conectores(OpcoesDosConectores o) : opcoes(std::move(o)), conta(contexto.capturar()) {}

  bool vale() const { return raiz && contexto.atual(conta); }
  void mostrar();
  GtkWidget* linha(const nlohmann::json& c);
  base::Tarefa<ZiVidu> exigirCliente();
  base::Tarefa<std::vector<nlohmann::json>> buscar();
  base::Tarefa<void> carregar();
  base::Tarefa<void> conectar(std::string slug);
  base::Tarefa<void> desconectar(std::string slug);
  base::Tarefa<void> descrever(std::string nome, std::string descricao);
};

base::Tarefa<ZiVidu> Conectores::exigirCliente() {
  if (!opcoes.cliente) throw std::runtime_error(semConta());
  auto pedir = opcoes.cliente();
  std::optional<ZiVidu> c = co_await std::move(pedir);
  if (!c) throw std::runtime_error(semConta());
  co_return std::move(*c);
}

base::Tarefa<std::vector<nlohmann::json>> Conectores::buscar() {
  auto pedir = exigirCliente();
  ZiVidu cliente = co_await std::move(pedir);
  auto leitura = cliente.conectoresEstado();
  const nlohmann::json r = co_await std::move(leitura);
  co_return conectoresDaResposta(r);
}

base::Tarefa<void> Conectores::carregar() {
  try {
    auto leitura = buscar();
    std::vector<nlohmann::json> lista = co_await std::move(leitura);
    if (!vale()) co_return;
    conectores = std::move(lista);
    erro.reset();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vale()) co_return;
    erro = base::semPrefixoDeExcecao(e.what());
  }
  carregando = false;
  mostrar();
}

base::Tarefa<void> Conectores::conectar(std::string slug) {
  if (trabalhando) co_return;
  trabalhando = slug;
  mostrar();
  try {
    auto pedir = exigirCliente();
    ZiVidu cliente = co_await std::move(pedir);
    auto inicio = cliente.conectorIniciar(slug);
    const nlohmann::json r = co_await std::move(inicio);
    if (!vale()) co_return;
    const std::string url = textoDoConector(r, "url");
    if (url.empty()) throw std::runtime_error(textoDoConector(r, "erro"));
    try {
      co_await AberturaDeUrls::instance().abrir(url);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      throw std::runtime_error(t("Não consegui abrir o navegador."));
    }
    for (int i = 0; i < opcoes.leituras && vale(); ++i) {
      co_await base::esperar(opcoes.intervalo);
      if (!vale()) co_return;
      auto leitura = buscar();
      std::vector<nlohmann::json> lista = co_await std::move(leitura);
      if (!vale()) co_return;
      bool ligado = false;
      for (const auto& c : lista)
        if (textoDoConector(c, "slug") == slug) {
          ligado = conectorLigado(c);
          break;
        }
      if (ligado) {
        conectores = std::move(lista);
        if (opcoes.aoMudar) opcoes.aoMudar();
        break;
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vale()) avisarNoTopo(raiz, AvisoNoTopo{.texto = base::semPrefixoDeExcecao(e.what())});
  }
  if (!vale()) co_return;
  trabalhando.reset();
  mostrar();
}

base::Tarefa<void> Conectores::desconectar(std::string slug) {
  if (trabalhando) co_return;
  trabalhando = slug;
  mostrar();
  try {
    std::optional<ZiVidu> cliente;
    if (opcoes.cliente) {
      auto pedir = opcoes.cliente();
      std::optional<ZiVidu> c = co_await std::move(pedir);
      if (c) cliente.emplace(*c);
    }
    if (cliente) {
      auto pedido = cliente->conectorDesconectar(slug);
      co_await std::move(pedido);
    }
    if (!vale()) co_return;
    auto recarga = carregar();
    co_await std::move(recarga);
    if (!vale()) co_return;
    if (opcoes.aoMudar) opcoes.aoMudar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[conectores] desconectar falhou: %s", e.what());
  }
  if (!vale()) co_return;
  trabalhando.reset();
  mostrar();
}

base::Tarefa<void> Conectores::descrever(std::string nome, std::string descricao) {
  auto pergunta = acoes::perguntar(raiz, "dialogo-conector", std::move(nome), std::move(descricao),
                                   {acoes::BotaoDoDialogo{t("Fechar"), "fechar", true, false}},
                                   acoes::ComCancelar::nao);
  co_await std::move(pergunta);
}

GtkWidget* Conectores::linha(const nlohmann::json& c) {
  const std::string slug = textoDoConector(c, "slug");
  const std::string nome = textoDoConector(c, "nome");
  const bool esteTrabalha = trabalhando && *trabalhando == slug;
  GtkWidget* row = gtk_list_box_row_new();
  gtk_widget_set_name(row, ("conector-" + slug).c_str());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  // No logos are shipped: every connector shows the generic extension icon.
  GtkWidget* logo = gtk_image_new_from_icon_name("application-x-addon-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_image_set_pixel_size(GTK_IMAGE(logo), 28);
  atk_object_set_name(gtk_widget_get_accessible(logo), nome.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), logo, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nome.c_str());
  gtk_widget_set_name(titulo, "conector-nome");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  GtkWidget* sub = gtk_label_new(situacaoDoConector(c, esteTrabalha).c_str());
  gtk_widget_set_name(sub, "conector-situacao");
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  if (esteTrabalha) {
    GtkWidget* roda = gtk_spinner_new();
    gtk_widget_set_name(roda, "conector-trabalhando");
    gtk_spinner_start(GTK_SPINNER(roda));
    gtk_box_pack_end(GTK_BOX(caixa), roda, FALSE, FALSE, 0);
  } else {
    const bool ligado = conectorLigado(c);
    GtkWidget* b = gtk_button_new_with_label(ligado ? t("Desconectar") : t("Conectar"));
    gtk_widget_set_name(b, ligado ? "conector-desconectar" : "conector-conectar");
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "flat");
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(b, !trabalhando);
    gtk::aoClicar(b, [this, slug, ligado] {
      if (ligado)
        escopo.disparar(desconectar(slug), "desconectar um conector");
      else
        escopo.disparar(conectar(slug), "conectar um conector");
    });
    gtk_box_pack_end(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(row), caixa);
  auto* dados = new Descricao(nome, textoDoConector(c, "descricao"));
  g_object_set_data_full(G_OBJECT(row), "zerezi-conector", dados,
                         [](gpointer d) { delete static_cast<Descricao*>(d); });
  return row;
}

void Conectores::mostrar() {
  if (!raiz) return;
  gtk::esvaziar(corpo);
  GtkWidget* w = nullptr;
  if (carregando) {
    w = gtk_spinner_new();
    gtk_widget_set_name(w, "conectores-carregando");
    gtk_spinner_start(GTK_SPINNER(w));
    gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  } else if (erro) {
    w = gtk_label_new(erro->empty() ? t("Não consegui carregar os conectores agora.") : erro->c_str());
    gtk_widget_set_name(w, "conectores-erro");
    gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
    gtk_label_set_xalign(GTK_LABEL(w), 0);
  } else {
    w = gtk_list_box_new();
    gtk_widget_set_name(w, "conectores-lista");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(w), GTK_SELECTION_NONE);
    gtk_list_box_set_header_func(
        GTK_LIST_BOX(w),
        +[](GtkListBoxRow* row, GtkListBoxRow* antes, gpointer) {
          if (antes && !gtk_list_box_row_get_header(row))
            gtk_list_box_row_set_header(row, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
        },
        nullptr, nullptr);
    for (const auto& c : conectores) gtk_container_add(GTK_CONTAINER(w), linha(c));
    g_signal_connect(w, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer d) {
                       auto* self = static_cast<Conectores*>(d);
                       auto* dados = static_cast<Descricao*>(
                           g_object_get_data(G_OBJECT(row), "zerezi-conector"));
                       if (dados)
                         self->escopo.disparar(self->descrever(dados->first, dados->second),
                                               "descrever um conector");
                     }),
                     this);
  }
  gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0);
  gtk_widget_show_all(w);
}

} // namespace

GtkWidget* ConectoresOficiais(OpcoesDosConectores opcoes) {
  auto* p = new Conectores(std::move(opcoes));
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "conectores_oficiais");
  GtkWidget* titulo = gtk_label_new(t("Conectores oficiais"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(p->raiz), titulo, FALSE, FALSE, 0);
  GtkWidget* explica = gtk_label_new(t("Serviços que o Zerezi acessa pelo login oficial de cada um. A autorização fica "
                                       "no servidor; este aparelho nunca guarda a senha nem o token."));
  gtk_label_set_xalign(GTK_LABEL(explica), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explica), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(explica), "dim-label");
  gtk_box_pack_start(GTK_BOX(p->raiz), explica, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->corpo, FALSE, FALSE, 0);
  gtk_widget_show_all(p->raiz);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-conectores", p,
                         [](gpointer d) { delete static_cast<Conectores*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Conectores*>(d)->raiz = nullptr;
                   }),
                   p);
  p->mostrar();
  p->escopo.disparar(p->carregar(), "ler os conectores");
  return p->raiz;
}

GtkWidget* ConectoresOficiais(AppState& estado) {
  OpcoesDosConectores o;
  AppState* e = &estado;
  o.cliente = [e] { return sincronizacaoDaConta(*e).clienteDaConta(); };
  o.aoMudar = [e] { projetosRemotos(*e).recarregarFerramentasDaCasa(); };
  return ConectoresOficiais(std::move(o));
}

} // namespace zerezi
