#include "ui/moldura/barra_de_titulo/menu_da_conversa.hpp"

#include <gtk/gtk.h>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/pastas/opcoes_da_conversa.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_de_copia.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* entrada(GtkWidget* caixa, const std::string& nome, const pastas::OpcaoDoMenu& o,
                   std::function<void()> acao) {
  GtkWidget* b = gtk_model_button_new();
  gtk_widget_set_name(b, nome.c_str());
  g_object_set(b, "text", o.rotulo.c_str(), nullptr);
  if (!o.icone.empty()) {
    GIcon* icone = g_themed_icon_new(o.icone.c_str());
    g_object_set(b, "icon", icone, nullptr);
    g_object_unref(icone);
    // The icon replaces the text unless told otherwise.
    g_object_set(b, "iconic", FALSE, nullptr);
  }
  gtk::aoClicar(b, std::move(acao));
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  return b;
}

} // namespace

MenuDaConversa* MenuDaConversa::criar(CamposDoMenuDaConversa campos) {
  auto* m = new MenuDaConversa(std::move(campos));
  g_object_set_data_full(G_OBJECT(m->raiz_), "zerezi-menu-da-conversa", m,
                         [](gpointer d) { delete static_cast<MenuDaConversa*>(d); });
  return m;
}

MenuDaConversa* MenuDaConversa::de(GtkWidget* w) {
  return w ? static_cast<MenuDaConversa*>(g_object_get_data(G_OBJECT(w), "zerezi-menu-da-conversa")) : nullptr;
}

MenuDaConversa::~MenuDaConversa() { escopo_.reset(); }

MenuDaConversa::MenuDaConversa(CamposDoMenuDaConversa campos)
    : campos_(std::move(campos)), escopo_(std::make_unique<base::EscopoDeTarefas>()) {
  raiz_ = gtk_button_new();
  gtk_widget_set_name(raiz_, "menu-conversa-nova");
  gtk_button_set_relief(GTK_BUTTON(raiz_), GTK_RELIEF_NONE);
  gtk_widget_set_size_request(raiz_, 34, 34);
  {
    GtkWidget* face = gtk_overlay_new();
    GtkWidget* icone = gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
    gtk_container_add(GTK_CONTAINER(face), icone);
    ponto_ = gtk_label_new("•");
    gtk_widget_set_name(ponto_, "menu-conversa-nao-lido");
    gtk_widget_set_halign(ponto_, GTK_ALIGN_END);
    gtk_widget_set_valign(ponto_, GTK_ALIGN_START);
    gtk_style_context_add_class(gtk_widget_get_style_context(ponto_), "error");
    gtk_overlay_add_overlay(GTK_OVERLAY(face), ponto_);
    gtk_widget_show_all(face);
    gtk_widget_set_no_show_all(ponto_, TRUE);
    gtk_widget_hide(ponto_);
    gtk_container_add(GTK_CONTAINER(raiz_), face);
  }
  gtk_widget_set_tooltip_text(raiz_, t("Mais opções da conversa"));
  atk_object_set_name(gtk_widget_get_accessible(raiz_), t("Mais opções da conversa"));

  popover_ = gtk_popover_new(raiz_);
  gtk_widget_set_name(popover_, "menu-da-conversa-opcoes");
  gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
  secoes_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(secoes_), 6);
  gtk_container_add(GTK_CONTAINER(popover_), secoes_);
  gtk::aoClicar(raiz_, [this] { escopo_->disparar(_abrir(), "abrir o menu da conversa"); });
  reconstruir(false);
  gtk_widget_show(raiz_);
}

bool MenuDaConversa::fixadaAgora() const {
  if (!conversaId_ || !campos_.estado) return false;
  const AppState& s = *campos_.estado;
  if (nucleo(s).current && nucleo(s).current->id() == *conversaId_) return nucleo(s).current->pinned;
  for (const auto& c : listaDeConversas(s).conversations) {
    if (c.id() == *conversaId_) return c.pinned;
  }
  return false;
}

void MenuDaConversa::reconstruir(bool fixada) {
  pastas::EntradaDoCabecalho e;
  e.comConversa = conversaId_.has_value() && campos_.estado;
  e.fixada = fixada;
  e.compartilhar = compartilhar_ && static_cast<bool>(campos_.aoCompartilhar);
  e.podeAdicionarPessoas = e.comConversa && static_cast<bool>(GanchosDasAcoes::instance().adicionarPessoas) &&
                           sincronizacaoDaConta(*campos_.estado).conta &&
                           !sincronizacaoDaConta(*campos_.estado).conta->email.empty();
  {
    const auto& ganchos = GanchosDasAcoes::instance();
    e.podeCompartilharComEquipe = e.comConversa && ganchos.compartilharComEquipe &&
                                  ganchos.podeCompartilharComEquipe && ganchos.podeCompartilharComEquipe();
  }
  for (const auto& x : campos_.extras) e.extras.push_back({x.id, x.rotulo, x.icone});
  e.avisos = static_cast<bool>(campos_.aoAvisos);
  e.naoLidas = naoLidas_;
  auto secoes = pastas::secoesDoCabecalho(e);
  const auto& g = GanchosDasAcoes::instance();
  for (auto& s : secoes) {
    std::erase_if(s, [&](const pastas::OpcaoDoMenu& o) {
      return (o.valor == "checkpoints" && !g.checkpoints) || (o.valor == "fixadas" && !g.mensagensFixadas);
    });
  }
  // The same entries are not built again: the popover may be on screen.
  std::string assinatura;
  for (const auto& s : secoes) {
    for (const auto& o : s) assinatura += o.valor + "\x1f" + o.rotulo + "\x1e";
    assinatura += "\x1d";
  }
  if (campos_.aoAbrirEmNovaJanela) assinatura += "janela";
  if (assinatura == ultimaMontagem_) return;
  ultimaMontagem_ = assinatura;

  gtk::esvaziar(secoes_);
  bool primeira = true;
  auto escolher = [this](std::string valor) {
    return [this, valor] {
      gtk_popover_popdown(GTK_POPOVER(popover_));
      escopo_->disparar(executar(valor), "menu da conversa");
    };
  };
  for (const auto& s : secoes) {
    if (s.empty()) continue;
    if (!primeira) gtk_box_pack_start(GTK_BOX(secoes_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
    primeira = false;
    for (const auto& o : s) entrada(secoes_, "menu-conversa-item-" + o.valor, o, escolher(o.valor));
  }
  if (campos_.aoAbrirEmNovaJanela) {
    if (!primeira) gtk_box_pack_start(GTK_BOX(secoes_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
    entrada(secoes_, "janela", {"janela", t("Abrir em outra janela"), "", "window-new-symbolic"}, [this] {
      gtk_popover_popdown(GTK_POPOVER(popover_));
      if (campos_.aoAbrirEmNovaJanela) campos_.aoAbrirEmNovaJanela();
    });
  }
  gtk_widget_show_all(secoes_);
}

void MenuDaConversa::mostrar(const std::optional<std::string>& conversaId, bool compartilhar, std::int64_t naoLidas) {
  conversaId_ = conversaId;
  compartilhar_ = compartilhar;
  naoLidas_ = naoLidas;
  const std::string nome = "menu-conversa-" + (conversaId ? *conversaId : std::string("nova"));
  if (nome != gtk_widget_get_name(raiz_)) gtk_widget_set_name(raiz_, nome.c_str());
  gtk_widget_set_visible(ponto_, naoLidas > 0);
  const std::string dica = pastas::dicaDoMenuDaConversa(naoLidas);
  gtk_widget_set_tooltip_text(raiz_, dica.c_str());
  reconstruir(fixadaAgora());
}

bool MenuDaConversa::mesmaConta() const {
  if (!campos_.estado) return true;
  const AppState& s = *campos_.estado;
  const std::optional<std::string> agora =
      sincronizacaoDaConta(s).conta ? std::optional<std::string>(sincronizacaoDaConta(s).conta->id) : std::nullopt;
  return agora == contaAberta_ && sincronizacaoDaConta(s).contaDasConversas() == donoAberto_ &&
         nucleo(s).store.geracaoDaConta() == geracaoAberta_;
}

base::Tarefa<void> MenuDaConversa::_abrir() {
  bool fixada = fixadaAgora();
  if (campos_.estado) {
    AppState& s = *campos_.estado;
    contaAberta_ =
        sincronizacaoDaConta(s).conta ? std::optional<std::string>(sincronizacaoDaConta(s).conta->id) : std::nullopt;
    donoAberto_ = sincronizacaoDaConta(s).contaDasConversas();
    geracaoAberta_ = nucleo(s).store.geracaoDaConta();
    const auto guarda = biblioteca::GuardaDaConta::de(s, true);
    if (conversaId_) {
      auto leitura = nucleo(s).db.getConversation(*conversaId_);
      auto lida = co_await std::move(leitura);
      if (lida) fixada = lida->pinned;
    }
    if (!guarda.vale() || !aindaNaTela(raiz_)) co_return;
  }
  reconstruir(fixada);
  gtk_popover_popup(GTK_POPOVER(popover_));
}

base::Tarefa<void> MenuDaConversa::executar(std::string valor) {
  if (!mesmaConta() || !aindaNaTela(raiz_)) co_return;
  if (valor.starts_with("extra-")) {
    const std::string id = valor.substr(6);
    for (const auto& x : campos_.extras) {
      if (x.id == id && x.acao) x.acao();
    }
    co_return;
  }
  if (valor == "avisos") {
    if (campos_.aoAvisos) campos_.aoAvisos();
    co_return;
  }
  if (!conversaId_ || !campos_.estado) co_return;
  const std::string id = *conversaId_;
  AppState& s = *campos_.estado;
  const auto& g = GanchosDasAcoes::instance();
  if (valor == "nome") {
    auto renomeacao = renomear(id);
    co_await std::move(renomeacao);
  } else if (valor == "pin") {
    auto fixar = operacoesDaBiblioteca(s).togglePin(id);
    co_await std::move(fixar);
  } else if (valor == "lado") {
    auto lateral = chatLateral(id);
    co_await std::move(lateral);
  } else if (valor == "share") {
    if (campos_.aoCompartilhar) campos_.aoCompartilhar();
  } else if (valor == "copiar") {
    auto copia = copiar(id);
    co_await std::move(copia);
  } else if (valor == "checkpoints") {
    if (g.checkpoints) g.checkpoints(raiz_, id);
  } else if (valor == "fixadas") {
    if (g.mensagensFixadas) g.mensagensFixadas(raiz_, id);
  } else if (valor == "pessoas") {
    if (g.adicionarPessoas && nucleo(s).current && nucleo(s).current->id() == id)
      g.adicionarPessoas(raiz_, *nucleo(s).current);
  } else if (valor == "equipe") {
    if (g.compartilharComEquipe && nucleo(s).current && nucleo(s).current->id() == id)
      g.compartilharComEquipe(raiz_, *nucleo(s).current);
  }
}

base::Tarefa<void> MenuDaConversa::renomear(std::string id) {
  AppState& s = *campos_.estado;
  const auto guarda = biblioteca::GuardaDaConta::de(s, true);
  std::string titulo;
  if (nucleo(s).current && nucleo(s).current->id() == id) titulo = nucleo(s).current->title;
  else {
    auto ler = nucleo(s).db.getConversation(id);
    if (auto lida = co_await std::move(ler)) titulo = lida->title;
  }
  if (!guarda.vale() || !aindaNaTela(raiz_)) co_return;
  acoes::PedidoDeTexto pedido{.nome = "dialogo-renomear-conversa", .titulo = t("Renomear conversa"),
                              .valor = titulo, .confirmar = t("Salvar")};
  auto dialogo = acoes::pedirTexto(raiz_, std::move(pedido));
  auto texto = co_await std::move(dialogo);
  if (!texto || base::aparar(*texto).empty() || !guarda.vale() || !aindaNaTela(raiz_)) co_return;
  auto renomear = operacoesDaBiblioteca(s).renameConversation(id, *texto);
  co_await std::move(renomear);
}

base::Tarefa<void> MenuDaConversa::copiar(std::string id) {
  AppState& s = *campos_.estado;
  const auto guarda = biblioteca::GuardaDaConta::de(s, true);
  auto leituraDasMensagens = nucleo(s).db.listMessages(id);
  auto mensagens = co_await std::move(leituraDasMensagens);
  if (!guarda.vale() || !aindaNaTela(raiz_)) co_return;
  copiarComAviso(raiz_, pastas::textoParaCopiar(mensagens), t("Copiado"));
}

base::Tarefa<void> MenuDaConversa::chatLateral(std::string id) {
  AppState& s = *campos_.estado;
  const std::optional<std::string> anterior =
      nucleo(s).current ? std::optional<std::string>(nucleo(s).current->id()) : std::nullopt;
  std::optional<Conversation> conversa;
  if (nucleo(s).current && nucleo(s).current->id() == id) {
    conversa = nucleo(s).current;
  } else {
    auto ler = nucleo(s).db.getConversation(id);
    conversa = co_await std::move(ler);
  }
  OpcoesDaNovaConversa opcoes;
  if (conversa) {
    opcoes.projeto = conversa->projeto;
    opcoes.provider = provedoresEMotores(s).provedorDaConversa(&*conversa);
  }
  opcoes.reaproveitarVazia = false;
  auto criar = operacoesDaBiblioteca(s).newConversation(opcoes);
  Conversation nova = co_await std::move(criar);
  if (anterior) {
    auto reabrir = operacoesDaBiblioteca(s).openConversation(*anterior);
    co_await std::move(reabrir);
  }
  AreaTrabalho::instance().abrirNoMosaico(nova.id());
}

} // namespace zerezi
