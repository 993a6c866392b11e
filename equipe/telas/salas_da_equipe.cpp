#include "equipe/telas/salas_da_equipe.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace salas_da_equipe_detalhe {

using nlohmann::json;

AppState*& estadoDasSalas() {
  static AppState* e = nullptr;
  return e;
}

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;

// A circular avatar: the sparkle for the team AI, else the member's initial.
GtkWidget* avatarDoPicker(const std::string& nome, const std::string& semente, bool ia) {
  OpcoesDaFoto o;
  o.nome = nome;
  o.semente = semente;
  o.tamanho = 32;
  if (ia) o.icone = "starred-symbolic";
  return FotoDaPessoa(o);
}

GtkWidget* linhaDoPicker(const std::string& chave, GtkWidget* avatar, const std::string& nome,
                         std::function<void()> escolher) {
  GtkWidget* b = gtk_button_new();
  nomear(b, chave, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(linha), avatar, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  gtk::aoClicar(b, std::move(escolher));
  return b;
}

// The people picker hanging from the menu entry: "ia" or a member's id.
base::Tarefa<std::optional<std::string>> escolherPessoa(GtkWidget* ancora, std::vector<json> membros) {
  largura::ConstrutorDeEscolha<std::string> construtor = [membros](std::function<void(std::string)> escolher,
                                                                   std::function<void()>) {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(coluna, "equipe-escolher-pessoa");
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    const std::string ia = t("IA da equipe");
    gtk_box_pack_start(
        GTK_BOX(coluna),
        linhaDoPicker("equipe-pessoa-ia", avatarDoPicker(ia, "ia", true), ia, [escolher] { escolher("ia"); }), FALSE,
        FALSE, 0);
    for (const auto& m : membros) {
      const std::string id = textoDe(m, "user_id");
      const std::string nome = textoDe(m, "nome");
      gtk_box_pack_start(
          GTK_BOX(coluna),
          linhaDoPicker("equipe-pessoa-" + id, avatarDoPicker(nome, id, false), nome, [escolher, id] { escolher(id); }),
          FALSE, FALSE, 0);
    }
    GtkWidget* rolagem = equipe_page_privado::rolagemNatural(coluna, GTK_ORIENTATION_VERTICAL);
    gtk_widget_show_all(rolagem);
    return rolagem;
  };
  largura::OpcoesDoDropdown opcoes{320, 480};
  auto escolha = largura::escolherNoDropdown<std::string>(ancora, std::move(construtor), opcoes);
  co_return co_await std::move(escolha);
}

GtkWidget* botaoDoDialogo(GtkWidget* dialogo, const std::string& rotulo, int resposta, const char* chave) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(dialogo), rotulo.c_str(), resposta);
  nomear(b, chave, rotulo);
  return b;
}

// One tick row's link to the chosen ids, owned by its signal.
struct Tique {
  std::shared_ptr<std::vector<std::string>> escolhidos;
  std::string id;
};

struct EscolhaDoGrupo {
  std::string nome;
  std::vector<std::string> membros; // in the order they were ticked
};

// "Novo grupo": the name and the ticked members, or none when cancelled.
base::Tarefa<std::optional<EscolhaDoGrupo>> dialogoDoGrupo(const std::vector<json>& membros, const std::string& eu) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Novo grupo"));
  if (!d) co_return std::nullopt;
  gtk_widget_set_name(d, "equipe-novo-grupo");
  gtk_window_set_default_size(GTK_WINDOW(d), 380, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* campo = gtk_entry_new();
  nomear(campo, "equipe-campo-grupo", t("Nome do grupo"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("Nome do grupo"));
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  auto escolhidos = std::make_shared<std::vector<std::string>>();
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  for (const auto& m : membros) {
    const std::string id = textoDe(m, "user_id");
    if (id == eu) continue;
    const std::string nome = textoDe(m, "nome");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    OpcoesDaFoto o;
    o.nome = nome;
    o.foto = textoDe(m, "foto");
    o.semente = id;
    o.tamanho = 32;
    gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoa(o), FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(nome.c_str());
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
    GtkWidget* tique = gtk_check_button_new();
    nomear(tique, "equipe-grupo-membro-" + id, nome);
    gtk_box_pack_end(GTK_BOX(linha), tique, FALSE, FALSE, 0);
    g_signal_connect_data(
        tique, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
          auto* tq = static_cast<Tique*>(p);
          std::erase(*tq->escolhidos, tq->id);
          if (gtk_toggle_button_get_active(b)) tq->escolhidos->push_back(tq->id);
        }),
        new Tique{escolhidos, id}, +[](gpointer p, GClosure*) { delete static_cast<Tique*>(p); }, GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = equipe_page_privado::rolagemNatural(lista, GTK_ORIENTATION_VERTICAL);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 120);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 360);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "equipe-novo-grupo-cancelar");
  botaoDoDialogo(d, t("Criar"), GTK_RESPONSE_OK, "equipe-criar-grupo");
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK) co_return std::nullopt;
  co_return EscolhaDoGrupo{base::aparar(gtk::textoDoCampo(campo)), *escolhidos};
}

} // namespace salas_da_equipe_detalhe

namespace sdd = salas_da_equipe_detalhe;

void usarEstadoDasSalas(AppState* estado) { sdd::estadoDasSalas() = estado; }

std::vector<std::string> tiposDaNovaConversa(const ResumoEquipe& equipe) {
  std::vector<std::string> r{"direta"};
  if (equipe.pode("cria_grupo")) r.push_back("grupo");
  if (equipe.pode("cria_canal")) r.push_back("canal");
  if (equipe.pode("compartilha")) r.push_back("ia");
  return r;
}

base::Tarefa<void> criarConversaDaEquipe(GtkWidget* contexto, ResumoEquipe equipe, std::string tipo,
                                         GtkWidget* ancora) {
  gtk::WidgetVivo vivo(contexto);
  gtk::WidgetVivo ancoraViva(ancora);
  const auto conta = EquipeApi::guarda().capturar();
  auto seguir = [&] { return EquipeApi::guarda().atual(conta) && vivo.naTela(); };
  sdd::json corpo;
  try {
    if (tipo == "direta" || tipo == "grupo") {
      auto leitura = membrosDaEquipe(equipe.id);
      auto membros = co_await std::move(leitura);
      if (!seguir()) co_return;
      if (tipo == "direta") {
        if (!ancoraViva.naTela()) co_return;
        auto picker = sdd::escolherPessoa(ancora, std::move(membros));
        auto com = co_await std::move(picker);
        if (!com || !seguir()) co_return;
        corpo = {{"tipo", "direta"}, {"com", *com}};
      } else {
        auto dialogo = sdd::dialogoDoGrupo(membros, EquipeEstado::instance().contaAtual());
        auto grupo = co_await std::move(dialogo);
        if (!grupo || grupo->nome.empty() || grupo->membros.empty() || !seguir()) co_return;
        corpo = {{"tipo", "grupo"}, {"nome", grupo->nome}, {"membros", grupo->membros}};
      }
    } else {
      const bool canal = tipo == "canal";
      PedidoDeTextoDaEquipe pedido;
      pedido.nome = "equipe-nova-sala";
      pedido.titulo = canal ? t("Novo canal") : t("Nova conversa de IA");
      pedido.dica = canal ? t("Nome do canal") : t("Assunto da conversa");
      pedido.chaveDoCampo = "equipe-campo-sala";
      pedido.confirmar = t("Criar");
      pedido.chaveDoConfirmar = "equipe-criar-sala";
      auto dialogo = pedirTextoDaEquipe(std::move(pedido));
      auto texto = co_await std::move(dialogo);
      if (!texto || !seguir()) co_return;
      const std::string aparado = base::aparar(*texto);
      if (aparado.empty()) co_return;
      corpo = canal ? sdd::json{{"tipo", "canal"}, {"nome", aparado}} : sdd::json{{"tipo", "ia"}, {"titulo", aparado}};
    }
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({equipe.id, "salas"}), std::move(corpo));
    const auto resposta = co_await std::move(pedido);
    CaixaDaEquipe::instance().reiniciar();
    if (!seguir()) co_return;
    const std::string id = sdd::textoDe(resposta, "id");
    if (id.empty()) co_return;
    auto abrir = abrirSalaDaEquipe(contexto, id, equipe.id);
    co_await std::move(abrir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (vivo.naTela()) avisarEquipe(contexto, textoDoErroDaEquipe(std::current_exception()));
  }
}

base::Tarefa<std::optional<std::string>> pedirTextoDaEquipe(PedidoDeTextoDaEquipe pedido) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(pedido.titulo.c_str());
  if (!d) co_return std::nullopt;
  gtk_widget_set_name(d, pedido.nome.c_str());
  gtk_window_set_default_size(GTK_WINDOW(d), 380, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  GtkWidget* campo = gtk_entry_new();
  sdd::nomear(campo, pedido.chaveDoCampo, pedido.dica);
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), pedido.dica.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  sdd::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, (pedido.nome + "-cancelar").c_str());
  GtkWidget* confirmar = sdd::botaoDoDialogo(d, pedido.confirmar, GTK_RESPONSE_OK, pedido.chaveDoConfirmar.c_str());
  gtk_widget_set_can_default(confirmar, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK) co_return std::nullopt;
  co_return gtk::textoDoCampo(campo);
}

base::Tarefa<bool> ehConversaDeIa(std::string salaId) {
  if (auto c = CaixaDaEquipe::instance().porId(salaId)) co_return c->tipo() == "ia";
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", salaId}), nullptr,
                                   Consulta{{"desde", "0"}, {"espera", "0"}});
    const auto resposta = co_await std::move(pedido);
    co_return sdd::textoDe(resposta.value("sala", sdd::json::object()), "tipo") == "ia";
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return false;
  }
}

base::Tarefa<void> abrirChatCompartilhado(GtkWidget* contexto, std::string salaId) {
  // Where the notice goes and which navigator returns, taken before waiting.
  gtk::WidgetVivo vivo(contexto);
  Navegador* raiz = Navegador::raiz();
  AppState* estado = sdd::estadoDasSalas();
  std::optional<Conversation> conversa;
  if (!salaId.empty()) {
    try {
      auto garantir = ChatCompartilhado::instance().garantirConversa(salaId);
      conversa = co_await std::move(garantir);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      conversa.reset();
    }
  }
  if (!conversa || !estado) {
    if (vivo.naTela()) avisarEquipe(contexto, t("Não foi possível abrir a conversa compartilhada."));
    co_return;
  }
  if (TelasNoLayout::instance().atual()) TelasNoLayout::fechar();
  if (raiz && raiz == Navegador::raiz() && raiz->temTelaAtual()) raiz->voltarAoPrimeiro();
  auto abrir = operacoesDaBiblioteca(*estado).openConversation(conversa->id());
  co_await std::move(abrir);
}

base::Tarefa<void> abrirSalaDaEquipe(GtkWidget* contexto, std::string salaId, std::string equipeId) {
  gtk::WidgetVivo vivo(contexto);
  const auto conta = EquipeApi::guarda().capturar();
  auto pergunta = ehConversaDeIa(salaId);
  const bool ia = co_await std::move(pergunta);
  if (!EquipeApi::guarda().atual(conta) || !vivo.naTela()) co_return;
  if (ia) {
    auto abrir = abrirChatCompartilhado(contexto, std::move(salaId));
    co_await std::move(abrir);
    co_return;
  }
  AppState* estado = sdd::estadoDasSalas();
  if (!estado) co_return;
  OpcoesMensagensPage o;
  o.equipeId = std::move(equipeId);
  o.salaId = std::move(salaId);
  abrirMensagens(*estado, std::move(o));
}

} // namespace zerezi
