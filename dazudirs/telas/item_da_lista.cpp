#include "dazudirs/telas/item_da_lista.hpp"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "dazudirs/telas/personalizar.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDeItensDaLista = 3;

bool humorDeTrabalhoDoItem(HumorDaDazudir h) {
  return h == HumorDaDazudir::pensando || h == HumorDaDazudir::digitando || h == HumorDaDazudir::concentrado ||
         h == HumorDaDazudir::relogio;
}

// Grey paused, blue at work, green otherwise.
const char* classeDoPontoDoItem(const Dazudir& d, HumorDaDazudir humor) {
  if (d.pausada()) return "dazudir-ponto-pausada";
  return humorDeTrabalhoDoItem(humor) ? "dazudir-ponto-trabalhando" : "dazudir-ponto-ativa";
}

void instalarEstiloDosItens() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(".dazudir-ponto { min-width: 7px; min-height: 7px; border-radius: 4px; }"
                           ".dazudir-ponto-pausada { background-color: #9E9E9E; }"
                           ".dazudir-ponto-trabalhando { background-color: #2196F3; }"
                           ".dazudir-ponto-ativa { background-color: #4CAF50; }");
}

// What decides a row's drawing besides its mood.
std::string assinaturaDoItem(const Dazudir& d) { return d.nome + "\n" + d.estado + "\n" + d.aparencia.toJson().dump(); }

struct LinhaDaDazudir {
  std::string id;
  std::string assinatura;
  GtkWidget* widget = nullptr;
  GtkWidget* mascote = nullptr;
  GtkWidget* ponto = nullptr;
  const char* classe = nullptr;
};

struct SecaoDosItens {
  AppState* estado;
  std::function<void()> aoEscolher;
  GtkWidget* raiz = nullptr;
  GtkWidget* criar = nullptr;
  std::map<std::string, std::unique_ptr<LinhaDaDazudir>> linhas;
};

void pintarPontoDoItem(LinhaDaDazudir& l, const Dazudir& d, HumorDaDazudir humor) {
  const char* classe = classeDoPontoDoItem(d, humor);
  if (l.classe == classe) return;
  GtkStyleContext* c = gtk_widget_get_style_context(l.ponto);
  if (l.classe) gtk_style_context_remove_class(c, l.classe);
  gtk_style_context_add_class(c, classe);
  l.classe = classe;
  gtk_widget_set_tooltip_text(l.ponto, d.pausada()              ? t("Pausada")
                                       : humorDeTrabalhoDoItem(humor) ? t("Trabalhando")
                                                                : t("Ativa"));
}

struct ConfirmacaoDoItem {
  const char* titulo;
  const char* texto;
};

ConfirmacaoDoItem confirmacaoDoItem(const std::string& valor, bool pausada) {
  if (valor == "excluir") return {"Excluir Dazudir?", "A configuração desta Dazudir será apagada."};
  if (valor == "reiniciar")
    return {"Reiniciar Dazudir?", "Limpa a atividade, os resultados pendentes e os objetivos concluídos."};
  return {pausada ? "Retomar Dazudir?" : "Pausar Dazudir?", "Você pode mudar esta escolha depois."};
}

base::Tarefa<void> menuDoItemDaDazudir(GtkWidget* linha, std::string id, largura::Ponto ponto) {
  auto& motor = DazudirsEstado::instance();
  const auto dazudir = motor.porId(id);
  if (!dazudir) co_return;
  // Read once: the label, the question and the action all follow this reading.
  const bool pausada = dazudir->pausada();
  std::vector<largura::ItemNoPonteiro<std::string>> itens = {
      {"document-edit-symbolic", false, t("Renomear"), "nome"},
      {pausada ? "media-playback-start-symbolic" : "media-playback-pause-symbolic", false,
       pausada ? t("Retomar") : t("Pausar"), "pausa"},
      {"view-refresh-symbolic", false, t("Reiniciar"), "reiniciar"},
      {"user-trash-symbolic", true, t("Excluir"), "excluir"},
  };
  auto viva = std::make_shared<gtk::WidgetVivo>(linha);
  auto menu = largura::menuNoPonteiro<std::string>(linha, ponto, std::move(itens));
  const auto escolha = co_await std::move(menu);
  if (!escolha || !viva->widget()) co_return;
  if (*escolha == "nome") {
    auto p = personalizarDazudir(linha, dazudir);
    co_await std::move(p);
    co_return;
  }
  const ConfirmacaoDoItem c = confirmacaoDoItem(*escolha, pausada);
  std::vector<acoes::BotaoDoDialogo> botoes = {{.rotulo = t("Confirmar"), .resposta = "confirmar", .preenchido = true}};
  auto pergunta = acoes::perguntar(linha, "dazudir-confirmar", t(c.titulo), t(c.texto), std::move(botoes));
  const auto resposta = co_await std::move(pergunta);
  if (resposta != std::optional<std::string>("confirmar")) co_return;
  // The row's window, for the error notice after the row may have gone.
  auto janela = std::make_shared<gtk::WidgetVivo>(viva->widget() ? gtk_widget_get_toplevel(viva->widget()) : nullptr);
  try {
    if (*escolha == "excluir") {
      auto f = motor.excluir(id);
      co_await std::move(f);
    } else if (*escolha == "reiniciar") {
      auto f = motor.reiniciar(id);
      co_await std::move(f);
    } else if (pausada) {
      auto f = motor.retomar(id);
      co_await std::move(f);
    } else {
      auto f = motor.pausar(id);
      co_await std::move(f);
    }
  } catch (...) {
    if (viva->widget()) item_da_lista::erroDaDazudir(viva->widget(), std::current_exception());
  }
}

std::unique_ptr<LinhaDaDazudir> novoItemDaDazudir(SecaoDosItens& s, const Dazudir& d) {
  auto l = std::make_unique<LinhaDaDazudir>();
  l->id = d.id;
  l->assinatura = assinaturaDoItem(d);
  auto& vigia = VigiaDoHumor::compartilhado(d);
  const HumorDaDazudir humor = vigia.humor();

  GtkWidget* botao = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_name(botao, ("dazudir-item-" + d.id).c_str());
  atk_object_set_name(gtk_widget_get_accessible(botao), d.nome.c_str());
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  l->mascote = mascoteDaDazudir(d.aparencia, humor, DirecaoDaDazudir::S, 28);
  gtk_widget_set_size_request(l->mascote, 28, 28);
  gtk_box_pack_start(GTK_BOX(fila), l->mascote, FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(d.nome.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_lines(GTK_LABEL(nome), 1);
  gtk_box_pack_start(GTK_BOX(fila), nome, TRUE, TRUE, 0);
  l->ponto = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(l->ponto, "dazudir-ponto");
  gtk_style_context_add_class(gtk_widget_get_style_context(l->ponto), "dazudir-ponto");
  gtk_widget_set_valign(l->ponto, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(l->ponto, 7, 7);
  gtk_box_pack_start(GTK_BOX(fila), l->ponto, FALSE, FALSE, 4);
  gtk_container_add(GTK_CONTAINER(botao), fila);
  pintarPontoDoItem(*l, d, humor);

  AppState* estado = s.estado;
  auto aoEscolher = s.aoEscolher;
  const std::string id = d.id;
  gtk::aoClicar(botao, [estado, id, aoEscolher] {
    if (aoEscolher) aoEscolher();
    base::disparar(dazudir_page::abrirDazudir(*estado, id), "abrir a Dazudir da lista");
  });
  l->widget = largura::ComMenuDeContexto::criar(
      [botao, id](largura::Ponto p) { base::disparar(menuDoItemDaDazudir(botao, id, p), "menu da Dazudir"); },
      botao);
  LinhaDaDazudir* crua = l.get();
  dazudir_page::ouvir(l->widget, vigia, [crua, &vigia] {
    const auto d = DazudirsEstado::instance().porId(crua->id);
    if (!d) return;
    mascote::definirHumor(crua->mascote, vigia.humor());
    pintarPontoDoItem(*crua, *d, vigia.humor());
  });
  gtk_widget_show_all(l->widget);
  return l;
}

void atualizarItensDasDazudirs(SecaoDosItens& s) {
  auto& motor = DazudirsEstado::instance();
  const bool mostra = motor.temConta() && motor.mostrarNaLista;
  std::vector<Dazudir> listadas;
  if (mostra)
    for (const auto& d : motor.dazudirs) {
      if (listadas.size() == kMaximoDeItensDaLista) break;
      listadas.push_back(d);
    }
  // Rows are keyed by companion: one that did not change keeps its widget.
  std::map<std::string, std::unique_ptr<LinhaDaDazudir>> ficam;
  int posicao = 0;
  for (const auto& d : listadas) {
    auto it = s.linhas.find(d.id);
    std::unique_ptr<LinhaDaDazudir> l;
    if (it != s.linhas.end() && it->second->assinatura == assinaturaDoItem(d)) {
      l = std::move(it->second);
      s.linhas.erase(it);
    } else {
      l = novoItemDaDazudir(s, d);
      gtk_box_pack_start(GTK_BOX(s.raiz), l->widget, FALSE, FALSE, 0);
    }
    gtk_box_reorder_child(GTK_BOX(s.raiz), l->widget, posicao++);
    ficam[d.id] = std::move(l);
  }
  for (auto& [id, l] : s.linhas) gtk_widget_destroy(l->widget);
  s.linhas = std::move(ficam);
  gtk_widget_set_visible(s.criar, mostra && motor.dazudirs.empty());
  gtk_widget_set_visible(s.raiz, mostra);
}

} // namespace

GtkWidget* ItensDasDazudirs(AppState& estado, std::function<void()> aoEscolher) {
  instalarEstiloDosItens();
  auto* s = new SecaoDosItens{&estado, std::move(aoEscolher)};
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(s->raiz, "itens-das-dazudirs");
  gtk_widget_set_margin_start(s->raiz, 4);
  gtk_widget_set_margin_end(s->raiz, 4);
  g_object_set_data_full(
      G_OBJECT(s->raiz), "secao", s, +[](gpointer d) { delete static_cast<SecaoDosItens*>(d); });

  s->criar = gtk::botaoDeLinha("dazudir-criar", "starred-symbolic", t("Criar sua Dazudir"));
  GtkWidget* criar = s->criar;
  gtk::aoClicar(criar, [criar] {
    base::disparar(personalizarDazudir(criar, std::nullopt), "criar uma Dazudir da lista");
  });
  gtk_widget_show_all(s->criar);
  gtk_widget_set_no_show_all(s->criar, TRUE);
  gtk_box_pack_end(GTK_BOX(s->raiz), s->criar, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(s->raiz, TRUE);

  dazudir_page::ouvir(s->raiz, DazudirsEstado::instance(), [s] { atualizarItensDasDazudirs(*s); });
  atualizarItensDasDazudirs(*s);
  return s->raiz;
}

namespace item_da_lista {

void erroDaDazudir(GtkWidget* contexto, std::exception_ptr erro) {
  if (!contexto) return;
  AvisoNoTopo aviso;
  aviso.texto = mensagemDeErroDaDazudir(erro);
  aviso.icone = "dialog-error-symbolic";
  avisarNoTopo(contexto, std::move(aviso));
}

} // namespace item_da_lista

} // namespace zerezi
