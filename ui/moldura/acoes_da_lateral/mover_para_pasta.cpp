#include "ui/moldura/acoes_da_lateral/mover_para_pasta.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/pastas/menu_da_pasta.hpp"
#include "base/objeto_g.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::acoes {

namespace {

using Vivo = base::ObjetoG<GtkWidget>;

struct EscolhaDoPainel {
  std::optional<std::string> valor;
};

GtkWidget* entrada(const char* nome, const char* icone, const std::string& rotulo, bool marcada) {
  GtkWidget* r = nullptr;
  GtkWidget* b = gtk::botaoDeLinha(nome, icone, rotulo, &r);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  if (marcada) {
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "selecionada");
    GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(marca, "marca");
    gtk_box_pack_end(GTK_BOX(gtk_bin_get_child(GTK_BIN(b))), marca, FALSE, FALSE, 0);
  }
  return b;
}

// The chooser's answer: a folder, "" for none, or the new-folder answer.
base::Tarefa<std::optional<std::string>> escolherPasta(const std::string& atual, std::vector<std::string> pastas) {
  auto escolha = std::make_shared<EscolhaDoPainel>();
  std::weak_ptr<EscolhaDoPainel> fraca = escolha;
  auto construtor = [&](std::function<void()> fechar) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 12);
    GtkWidget* titulo = gtk_label_new(t("Mover para pasta"));
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 6);
    auto responder = [fraca, fechar](std::string valor) {
      return [fraca, fechar, valor] {
        if (auto e = fraca.lock()) e->valor = valor;
        fechar();
      };
    };
    GtkWidget* sem = entrada("mover-sem-pasta", "action-unavailable-symbolic", t("Sem pasta"), atual.empty());
    gtk::aoClicar(sem, responder(""));
    gtk_box_pack_start(GTK_BOX(caixa), sem, FALSE, FALSE, 0);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (const auto& p : pastas) {
      GtkWidget* b = entrada(("mover-pasta-" + p).c_str(), "folder-symbolic", p, p == atual);
      gtk::aoClicar(b, responder(p));
      gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(rolagem), lista);
    gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
    GtkWidget* nova = entrada("mover-nova-pasta", "folder-new-symbolic", t("Nova pasta..."), false);
    gtk::aoClicar(nova, responder(pastas::respostaNovaPasta()));
    gtk_box_pack_start(GTK_BOX(caixa), nova, FALSE, FALSE, 0);
    return caixa;
  };
  auto painel = largura::esperarPainel(construtor, {.nome = "painel-mover-para-pasta"});
  co_await std::move(painel);
  co_return escolha->valor;
}

} // namespace

base::Tarefa<void> moverParaPasta(AppState& estado, GtkWidget* origem, std::string id) {
  Vivo vivo = Vivo::referenciar(origem);
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  auto valendo = [&] { return guarda.vale() && aindaNaTela(vivo.get()); };
  std::string atual;
  for (const auto& c : listaDeConversas(estado).conversations) {
    if (c.id() == id) {
      atual = c.projeto;
      break;
    }
  }
  auto lista = nucleo(estado).store.pastas();
  std::sort(lista.begin(), lista.end());
  auto escolha = escolherPasta(atual, std::move(lista));
  auto resposta = co_await std::move(escolha);
  if (!resposta || !valendo()) co_return;
  std::string alvo = *resposta;
  if (alvo == pastas::respostaNovaPasta()) {
    auto dialogo = pedirNomeDePasta(origem);
    auto nome = co_await std::move(dialogo);
    alvo = base::aparar(nome.value_or(""));
    if (alvo.empty() || !valendo()) co_return;
    auto criar = listaDeConversas(estado).criarPasta(alvo);
    co_await std::move(criar);
    if (!guarda.vale()) co_return;
  }
  auto mover = projetosDasConversas(estado).moverParaProjeto(id, alvo);
  co_await std::move(mover);
  if (aindaNaTela(vivo.get())) nucleo(estado).notifyListeners();
}

base::Tarefa<std::optional<std::string>> pedirNomeDePasta(GtkWidget* origem) {
  PedidoDeTexto pedido{.nome = "dialogo-nova-pasta", .titulo = t("Nova pasta"), .dica = t("Nome da pasta"),
                       .confirmar = t("Criar")};
  auto pedir = pedirTexto(origem, std::move(pedido));
  co_return co_await std::move(pedir);
}

bool sincroniza(const AppState& estado, const std::string& id) {
  for (const auto& c : listaDeConversas(estado).conversations) {
    if (c.id() == id) return c.sincroniza;
  }
  return true;
}

base::Tarefa<void> alternarNuvem(AppState& estado, GtkWidget* origem, std::string id) {
  Vivo vivo = Vivo::referenciar(origem);
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  const bool agora = sincroniza(estado, id);
  std::vector<BotaoDoDialogo> botoes = {{.rotulo = agora ? t("Tirar") : t("Mandar"), .resposta = "confirmar", .preenchido = true}};
  auto pergunta = perguntar(
      origem, "dialogo-nuvem", agora ? t("Tirar da nuvem?") : t("Mandar para a nuvem?"),
      agora ? t("Esta conversa passa a viver só neste aparelho. O que já subiu continua na sua conta, mas para de ser baixado por cima daqui.")
            : t("Esta conversa sobe para a sua conta como uma conversa NOVA. A versão antiga, se existir, continua lá separada — juntar as duas exigiria escolher qual mensagem vale."),
      std::move(botoes));
  auto r = co_await std::move(pergunta);
  if (!r || !guarda.vale() || !aindaNaTela(vivo.get())) co_return;
  auto alternar = sincronizacaoDaConta(estado).alternarSincronia(id);
  co_await std::move(alternar);
}

} // namespace zerezi::acoes
