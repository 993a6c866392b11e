#include "ui/sessoes_page/sessoes_page.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace sessoes {

std::string quandoVisto(std::int64_t visto, std::int64_t agora) {
  if (visto < 1) return {};
  const std::int64_t d = agora - visto;
  if (d < 120) return t("agora");
  if (d < 3600) return std::to_string(d / 60) + " " + t("min atrás");
  if (d < 86400) return std::to_string(d / 3600) + " h " + t("atrás");
  if (d < 30 * 86400) return std::to_string(d / 86400) + " " + t("dias atrás");
  const std::time_t instante = std::time_t(visto);
  std::tm local{};
  localtime_r(&instante, &local);
  char data[32];
  std::snprintf(data, sizeof data, "%02d/%02d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return data;
}

const char* icone(const std::string& plataforma) {
  if (plataforma == "android" || plataforma == "ios") return "phone-symbolic";
  if (plataforma == "windows" || plataforma == "linux" || plataforma == "macos") return "computer-symbolic";
  if (plataforma == "web") return "preferences-desktop-locale-symbolic";
  return "network-workgroup-symbolic";
}

} // namespace sessoes

namespace {

std::string textoDe(const nlohmann::json& o, const char* chave) { return base::campo::formaDeTexto(o, chave); }

struct Sessoes {
  explicit Sessoes(AppState& e) : estado(e) {}

  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* atualizar = nullptr;
  GtkWidget* corpo = nullptr;

  std::vector<nlohmann::json> entradas;
  bool carregando = true;
  std::optional<std::string> erro;
  ContextoDaContaApi contexto;
  base::EscopoDeTarefas escopo;

  void mostrar();
  base::Tarefa<void> carregar();
  base::Tarefa<void> esquecer(nlohmann::json entrada);
  GtkWidget* cartaoDe(const nlohmann::json& e);
};

base::Tarefa<void> Sessoes::carregar() {
  carregando = true;
  erro.reset();
  mostrar();
  // A change of account while a request runs drops its answer and reads the
  // list again, for the account in use then.
  for (;;) {
    const InstantaneoDaConta conta = contexto.capturar();
    if (!sincronizacaoDaConta(estado).syncProvider()) {
      carregando = false;
      erro = t("Entre na sua conta para ver onde ela está sendo usada.");
      mostrar();
      co_return;
    }
    std::optional<std::string> falha;
    std::vector<nlohmann::json> novas;
    try {
      auto registro = aparelhoDaConta(estado).registrarAparelho(false);
      co_await std::move(registro);
      if (!raiz) co_return;
      if (!contexto.atual(conta)) continue;
      auto criar = sincronizacaoDaConta(estado).clienteDaConta();
      std::optional<ZiVidu> cliente = co_await std::move(criar);
      if (!raiz) co_return;
      if (!contexto.atual(conta)) continue;
      if (!cliente) throw std::runtime_error(t("Entre na sua conta para ver onde ela está sendo usada."));
      auto leitura = cliente->sessoes(nucleo(estado).store.idAparelho());
      const nlohmann::json r = co_await std::move(leitura);
      if (!raiz) co_return;
      if (!contexto.atual(conta)) continue;
      if (const nlohmann::json* data = base::campo::membro(r, "data")) {
        if (!data->is_array()) throw std::runtime_error(t("O serviço respondeu algo que não entendi."));
        for (const auto& e : *data) {
          if (!e.is_object()) throw std::runtime_error(t("O serviço respondeu algo que não entendi."));
          novas.push_back(e);
        }
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    if (!raiz) co_return;
    if (!contexto.atual(conta)) continue;
    carregando = false;
    if (falha)
      erro = *falha;
    else
      entradas = std::move(novas);
    mostrar();
    co_return;
  }
}

base::Tarefa<void> Sessoes::esquecer(nlohmann::json entrada) {
  if (!sincronizacaoDaConta(estado).syncProvider()) co_return;
  const InstantaneoDaConta conta = contexto.capturar();
  const std::string texto = std::string(t("Isto só limpa a lista. NÃO desconecta o aparelho — se ele ainda estiver com "
                                          "a sua conta, volta a aparecer na próxima vez que for aberto. Para tirar o "
                                          "acesso de verdade, use")) +
                            " \"" + t("Sair de todos os aparelhos") + "\".";
  auto pergunta = acoes::perguntar(raiz, "dialogo-tirar-aparelho", t("Tirar da lista?"), texto,
                                   {{.rotulo = t("Tirar da lista"), .resposta = "tirar", .preenchido = true}});
  const std::optional<std::string> resposta = co_await std::move(pergunta);
  if (!raiz || resposta != "tirar") co_return;
  // Another account signed in meanwhile: its key must not delete this id.
  if (contexto.atual(conta)) {
    try {
      auto criar = sincronizacaoDaConta(estado).clienteDaConta();
      std::optional<ZiVidu> cliente = co_await std::move(criar);
      if (cliente && raiz && contexto.atual(conta)) {
        auto pedido = cliente->esquecerSessao(textoDe(entrada, "aparelho_id"));
        co_await std::move(pedido);
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[sessoes] não tirei da lista: %s", e.what());
    }
  }
  if (!raiz) co_return;
  auto recarga = carregar();
  co_await std::move(recarga);
}

GtkWidget* rotulo(const char* nome, const std::string& texto, const std::string& estilo) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (!estilo.empty()) estiloLocal(r, estilo);
  return r;
}

GtkWidget* Sessoes::cartaoDe(const nlohmann::json& e) {
  const bool este = base::campo::booleano(e, "este", false);
  const std::string plataforma = textoDe(e, "plataforma");
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(cartao, este ? "sessao-este" : "sessao");
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "perfil-cartao");
  estiloLocal(cartao, "padding: 10px 12px; border-radius: 12px; border: 1px solid alpha(@theme_fg_color, 0.12);");
  GtkWidget* img = gtk_image_new_from_icon_name(sessoes::icone(plataforma), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(img, "sessao-icone");
  if (este) {
    estiloLocal(img, "color: @theme_selected_bg_color;");
    gtk_style_context_add_class(gtk_widget_get_style_context(img), "sessao-icone-primario");
  }
  gtk_widget_set_valign(img, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cartao), img, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  std::string nome = textoDe(e, "nome");
  if (nome.empty()) nome = t("Aparelho sem nome");
  GtkWidget* titulo = rotulo("sessao-nome", nome, "font-size: 14pt; font-weight: 600;");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), titulo, FALSE, TRUE, 0);
  if (este) {
    std::string estiloDoSelo = estiloDePilula(kCorPrimaria);
    estiloDoSelo += " font-size: 10pt; font-weight: bold;";
    GtkWidget* selo = rotulo("sessao-este-selo", t("este"), estiloDoSelo);
    gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  std::string sub = plataforma;
  if (const std::string v = textoDe(e, "versao"); !v.empty()) sub += " · v" + v;
  const std::int64_t visto = base::campo::inteiro(e, "vista_em").value_or(0);
  sub += std::string(" · ") + t("visto") + " " +
         sessoes::quandoVisto(visto, NucleoDoEstado::nowMs() / 1000);
  GtkWidget* subtitulo = rotulo("sessao-detalhe", sub, "font-size: 11.5pt;");
  gtk_style_context_add_class(gtk_widget_get_style_context(subtitulo), "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(subtitulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);

  if (!este) {
    GtkWidget* tirar = gtk::botaoDeIcone("window-close-symbolic", "sessao-tirar", t("Tirar da lista"));
    gtk_widget_set_valign(tirar, GTK_ALIGN_CENTER);
    gtk::aoClicar(tirar, [this, e] { escopo.disparar(esquecer(e), "tirar um aparelho da lista"); });
    gtk_box_pack_start(GTK_BOX(cartao), tirar, FALSE, FALSE, 0);
  }
  atk_object_set_name(gtk_widget_get_accessible(cartao), (nome + ", " + sub).c_str());
  return cartao;
}

void Sessoes::mostrar() {
  if (!raiz) return;
  gtk_widget_set_sensitive(atualizar, !carregando);
  gtk::esvaziar(corpo);
  if (carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("sessoes-carregando");
    gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(giro, 48);
    gtk_box_pack_start(GTK_BOX(corpo), giro, FALSE, FALSE, 0);
  } else if (erro) {
    GtkWidget* r = rotulo("sessoes-erro", *erro, "");
    gtk_label_set_xalign(GTK_LABEL(r), 0.5);
    gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
    gtk_widget_set_margin_top(r, 48);
    gtk_box_pack_start(GTK_BOX(corpo), r, FALSE, FALSE, 0);
  } else {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(lista), 16);
    GtkWidget* intro = rotulo("sessoes-intro",
                              t("Estes são os aparelhos que abriram a sua conta. Não reconhece algum? Troque a sua "
                                "senha e saia de todos."),
                              "font-size: 12.5pt;");
    gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(intro), "dim-label");
    gtk_box_pack_start(GTK_BOX(lista), intro, FALSE, FALSE, 0);
    if (entradas.empty()) {
      GtkWidget* vazio = rotulo("sessoes-vazio", t("Nenhum aparelho registrado ainda."), "");
      gtk_label_set_xalign(GTK_LABEL(vazio), 0.5);
      gtk_box_pack_start(GTK_BOX(lista), vazio, FALSE, FALSE, 12);
    }
    for (const auto& e : entradas) gtk_box_pack_start(GTK_BOX(lista), cartaoDe(e), FALSE, FALSE, 0);
    GtkWidget* perdeu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(perdeu, "sessoes-perdeu");
    estiloLocal(perdeu, "padding: 12px; border-radius: 12px; background-color: alpha(@error_color, 0.35);");
    gtk_box_pack_start(GTK_BOX(perdeu), rotulo("sessoes-perdeu-titulo", t("Perdeu um aparelho?"),
                                               "font-size: 13.5pt; font-weight: bold;"),
                       FALSE, FALSE, 0);
    GtkWidget* explica = rotulo("sessoes-perdeu-texto",
                                t("Não dá para desconectar UM aparelho: a sua conta usa a mesma chave em todos. "
                                  "Trocar a senha derruba todos de uma vez, inclusive este — e é o caminho certo se "
                                  "você acha que alguém entrou."),
                                "");
    gtk_label_set_line_wrap(GTK_LABEL(explica), TRUE);
    gtk_box_pack_start(GTK_BOX(perdeu), explica, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), perdeu, FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(corpo), Miolo(lista, 720), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
}

} // namespace

GtkWidget* SessoesPage(AppState& estado, bool embutida) {
  auto* p = new Sessoes(estado);
  GtkWidget* barra = conta_extra::cabecalho(t("Aparelhos"), embutida);
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "sessoes-atualizar", t("Atualizar"));
  gtk::aoClicar(p->atualizar, [p] {
    if (!p->carregando) p->escopo.disparar(p->carregar(), "ler os aparelhos da conta");
  });
  gtk_box_pack_end(GTK_BOX(barra), p->atualizar, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = conta_extra::pagina("sessoes_page", barra, p->corpo);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-sessoes", p, [](gpointer d) { delete static_cast<Sessoes*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Sessoes*>(d)->raiz = nullptr;
                   }),
                   p);
  p->escopo.disparar(p->carregar(), "ler os aparelhos da conta");
  return p->raiz;
}

void instalarPaginaDeSessoes() {
  PaginasDosAjustes::registrar("sessoes", [](AppState& estado, bool embutida) { return SessoesPage(estado, embutida); });
}

} // namespace zerezi
