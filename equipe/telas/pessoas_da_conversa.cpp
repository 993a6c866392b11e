#include "equipe/telas/pessoas_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "base/fluxo.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace pessoas_da_conversa_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr const char* kChave = "zerezi-pessoas-da-conversa";

std::vector<json> objetos(const json& lista) {
  std::vector<json> r;
  if (lista.is_array())
    for (const auto& x : lista)
      if (x.is_object()) r.push_back(x);
  return r;
}

GtkWidget* botaoDaPessoa(const std::string& chave, const std::string& rotulo) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  nomear(b, chave, rotulo);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

// One of the team's members not in the conversation yet, or none.
base::Tarefa<std::optional<std::string>> escolherMembro(GtkWidget* ancora, std::vector<json> membros) {
  largura::ConstrutorDeEscolha<std::string> construtor = [membros](std::function<void(std::string)> escolher,
                                                                   std::function<void()>) {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(coluna, "pessoas-escolher-membro");
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    if (membros.empty()) {
      GtkWidget* vazio = gtk_label_new(t("Todos da equipe já estão na conversa."));
      gtk_widget_set_name(vazio, "pessoas-sem-membros");
      gtk_box_pack_start(GTK_BOX(coluna), vazio, FALSE, FALSE, 6);
    }
    for (const auto& m : membros) {
      const std::string id = textoDe(m, "user_id");
      const std::string nome = textoDe(m, "nome");
      GtkWidget* b = botaoDaPessoa("pessoas-membro-" + id, nome);
      gtk::aoClicar(b, [escolher, id] { escolher(id); });
      gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    }
    GtkWidget* rolagem = equipe_page_privado::rolagemNatural(coluna, GTK_ORIENTATION_VERTICAL);
    gtk_widget_show_all(rolagem);
    return rolagem;
  };
  auto escolha = largura::escolherNoDropdown<std::string>(ancora, std::move(construtor), {320, 420});
  co_return co_await std::move(escolha);
}

} // namespace pessoas_da_conversa_detalhe

namespace pcd = pessoas_da_conversa_detalhe;
using nlohmann::json;

std::string idDaPessoaDaSala(const json& pessoa) {
  std::string id = pcd::textoDe(pessoa, "id");
  return id.empty() ? pcd::textoDe(pessoa, "user_id") : id;
}

GtkWidget* FotoDaPessoaDaSala(const json& pessoa, double tamanho) {
  OpcoesDaFoto o;
  o.nome = pcd::textoDe(pessoa, "nome");
  o.foto = pcd::textoDe(pessoa, "foto");
  o.semente = idDaPessoaDaSala(pessoa);
  o.tamanho = tamanho;
  return FotoDaPessoa(o);
}

json dadosDasPessoas(const json& mapa) {
  const json& m = mapa.is_object() && mapa.contains("sala") && mapa["sala"].is_object() ? mapa["sala"] : mapa;
  json r = {{"pessoas", json::array()}, {"convites", json::array()}};
  if (!m.is_object()) return r;
  if (auto it = m.find("pessoas"); it != m.end() && it->is_array()) r["pessoas"] = *it;
  if (auto it = m.find("convites"); it != m.end() && it->is_array()) r["convites"] = *it;
  std::string dono = pcd::textoDe(m, "dono");
  if (dono.empty()) dono = pcd::textoDe(m, "dono_conversa");
  if (!dono.empty()) r["dono"] = dono;
  if (auto it = m.find("todos"); it != m.end() && it->is_boolean()) r["todos"] = *it;
  if (const std::string equipe = pcd::textoDe(m, "equipe_id"); !equipe.empty()) r["equipe_id"] = equipe;
  return r;
}

PessoasDaConversa::PessoasDaConversa(std::string sala, json dados)
    : sala_(std::move(sala)), dados_(dadosDasPessoas(dados)) {
  _contaDaTela = EquipeEstado::instance().contaAtual();
  _geracaoDaTela = ChatCompartilhado::instance().geracaoDaConta();
}

PessoasDaConversa::~PessoasDaConversa() = default;

PessoasDaConversa* PessoasDaConversa::de(GtkWidget* janela) {
  if (!janela) return nullptr;
  auto* dono = static_cast<std::shared_ptr<PessoasDaConversa>*>(g_object_get_data(G_OBJECT(janela), pcd::kChave));
  return dono ? dono->get() : nullptr;
}

PessoasDaConversa* PessoasDaConversa::abrir(GtkWidget* contexto, std::string sala, json dados) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return nullptr;
  auto estado = std::make_shared<PessoasDaConversa>(std::move(sala), std::move(dados));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  estado->janela_ = janela;
  pcd::nomear(janela, "pessoas-da-conversa", t("Pessoas da conversa"));
  gtk_window_set_modal(GTK_WINDOW(janela), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(janela), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(janela), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_default_size(GTK_WINDOW(janela), 440, 520);
  // The busy indicator sits in the title bar, beside the close button.
  GtkWidget* barra = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t("Pessoas da conversa"));
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(barra), TRUE);
  estado->girando_ = gtk_spinner_new();
  pcd::nomear(estado->girando_, "pessoas-ocupada", t("Salvando…"));
  gtk_header_bar_pack_end(GTK_HEADER_BAR(barra), estado->girando_);
  gtk_window_set_titlebar(GTK_WINDOW(janela), barra);
  g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     if (e->keyval != GDK_KEY_Escape) return FALSE;
                     gtk_widget_destroy(w);
                     return TRUE;
                   }),
                   nullptr);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 14);
  estado->todos_ = gtk_check_button_new_with_label(t("Toda a equipe"));
  pcd::nomear(estado->todos_, "pessoas-toda-a-equipe", t("Toda a equipe"));
  gtk_box_pack_start(GTK_BOX(corpo), estado->todos_, FALSE, FALSE, 0);
  estado->lista_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(estado->lista_, "pessoas-lista");
  gtk_box_pack_start(GTK_BOX(corpo), equipe_page_privado::rolagemNatural(estado->lista_, GTK_ORIENTATION_VERTICAL),
                     TRUE, TRUE, 0);
  GtkWidget* adicionar = gtk_button_new_with_label(t("Adicionar pessoas"));
  pcd::nomear(adicionar, "pessoas-adicionar", t("Adicionar pessoas"));
  gtk_widget_set_halign(adicionar, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(corpo), adicionar, FALSE, FALSE, 0);
  // Notices of the screen show over it when the window has no strip of its own.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), corpo);
  gtk_container_add(GTK_CONTAINER(janela), sobre);

  std::weak_ptr<PessoasDaConversa> fraco = estado;
  gtk::aoClicar(adicionar, [fraco, adicionar] {
    if (auto e = fraco.lock()) base::disparar(e->escolherEAdicionar(adicionar), "adicionar pessoas à conversa");
  });
  g_signal_connect_data(estado->todos_, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                          auto e = static_cast<std::weak_ptr<PessoasDaConversa>*>(d)->lock();
                          if (!e || e->desenhando_) return;
                          base::disparar(e->todaAEquipe(gtk_toggle_button_get_active(b)), "toda a equipe na conversa");
                        }),
                        new std::weak_ptr<PessoasDaConversa>(fraco),
                        +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<PessoasDaConversa>*>(d); },
                        GConnectFlags(0));
  g_signal_connect(janela, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     // Work still running finds the screen gone.
                     if (PessoasDaConversa* e = PessoasDaConversa::de(w)) {
                       e->janela_ = nullptr;
                       e->lista_ = e->girando_ = e->todos_ = nullptr;
                     }
                   }),
                   nullptr);
  g_object_set_data_full(G_OBJECT(janela), pcd::kChave, new std::shared_ptr<PessoasDaConversa>(estado),
                         +[](gpointer d) { delete static_cast<std::shared_ptr<PessoasDaConversa>*>(d); });
  estado->desenhar();
  gtk_widget_show_all(janela);
  gtk_widget_set_visible(estado->girando_, false);
  return estado.get();
}

void PessoasDaConversa::desenhar() {
  if (!lista_) return;
  desenhando_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(todos_), dados_.value("todos", false));
  desenhando_ = false;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista_));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  const std::string dono = pcd::textoDe(dados_, "dono");
  std::weak_ptr<PessoasDaConversa> fraco = weak_from_this();
  for (const auto& p : pcd::objetos(dados_["pessoas"])) {
    const std::string id = idDaPessoaDaSala(p);
    const std::string nome = pcd::textoDe(p, "nome");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    pcd::nomear(linha, "pessoa-" + id, nome);
    gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoaDaSala(p, 32), FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(id == dono ? (nome + " · " + t("Dono")).c_str() : nome.c_str());
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
    const bool eu = id == _contaDaTela;
    GtkWidget* tirarBotao =
        pcd::botaoDaPessoa("pessoa-tirar-" + id, eu ? t("Sair da conversa") : t("Tirar da conversa"));
    gtk::aoClicar(tirarBotao, [fraco, id] {
      if (auto e = fraco.lock()) base::disparar(e->tirar(id), "tirar da conversa");
    });
    gtk_box_pack_end(GTK_BOX(linha), tirarBotao, FALSE, FALSE, 0);
    if (!eu) {
      GtkWidget* trocarBotao = pcd::botaoDaPessoa("pessoa-trocar-" + id, t("Trocar"));
      gtk::aoClicar(trocarBotao, [fraco, id, trocarBotao] {
        if (auto e = fraco.lock()) base::disparar(e->escolherETrocar(trocarBotao, id), "trocar na conversa");
      });
      gtk_box_pack_end(GTK_BOX(linha), trocarBotao, FALSE, FALSE, 0);
    }
    if (id != dono) {
      GtkWidget* passar = pcd::botaoDaPessoa("pessoa-passar-" + id, t("Passar a conversa"));
      gtk::aoClicar(passar, [fraco, id] {
        if (auto e = fraco.lock()) base::disparar(e->passarPara(id), "passar a conversa");
      });
      gtk_box_pack_end(GTK_BOX(linha), passar, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(lista_), linha, FALSE, FALSE, 0);
  }
  for (const auto& c : pcd::objetos(dados_["convites"])) {
    std::string quem = pcd::textoDe(c, "nome");
    if (quem.empty()) quem = pcd::textoDe(c, "email");
    GtkWidget* convite = gtk_label_new((quem + " · " + t("Convidada")).c_str());
    gtk_widget_set_name(convite, "pessoas-convite");
    gtk_label_set_xalign(GTK_LABEL(convite), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(convite), "dim-label");
    gtk_box_pack_start(GTK_BOX(lista_), convite, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(lista_);
}

void PessoasDaConversa::definirOcupada(bool ocupada) {
  ocupada_ = ocupada;
  if (!girando_) return;
  gtk_widget_set_visible(girando_, ocupada);
  if (ocupada) gtk_spinner_start(GTK_SPINNER(girando_));
  else gtk_spinner_stop(GTK_SPINNER(girando_));
}

bool PessoasDaConversa::_mesmaConta() const {
  return EquipeEstado::instance().contaAtual() == _contaDaTela &&
         ChatCompartilhado::instance().geracaoDaConta() == _geracaoDaTela;
}

base::Tarefa<void> PessoasDaConversa::_mudar(json corpo) {
  if (!_mesmaConta()) co_return;
  // Held for the whole request: the screen may close meanwhile.
  auto vivo = shared_from_this();
  definirOcupada(true);
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"sala", sala_, "pessoas"}), corpo);
    json resposta = co_await std::move(pedido);
    if (naTela() && _mesmaConta()) {
      CaixaDaEquipe::instance().reiniciar();
      if (resposta.is_object() && resposta.value("saiu", false) == true) {
        definirOcupada(false);
        gtk_widget_destroy(janela_);
        co_return;
      }
      json novos = dadosDasPessoas(resposta);
      if (!novos.contains("equipe_id") && dados_.contains("equipe_id")) novos["equipe_id"] = dados_["equipe_id"];
      // An answer that does not say whether the whole team is in keeps what this change made of it.
      if (!novos.contains("todos")) {
        if (corpo.contains("todos")) novos["todos"] = corpo["todos"];
        else if (corpo.contains("tirar") && corpo["tirar"].empty()) novos["todos"] = false;
        else if (dados_.contains("todos")) novos["todos"] = dados_["todos"];
      }
      dados_ = std::move(novos);
      desenhar();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela()) {
      avisarEquipe(lista_, textoDoErroDaEquipe(std::current_exception()));
      // The switch shows the people as they still are.
      desenhar();
    }
  }
  if (naTela()) definirOcupada(false);
}

base::Tarefa<void> PessoasDaConversa::passarPara(std::string pessoa) { return _mudar({{"dono", pessoa}}); }
base::Tarefa<void> PessoasDaConversa::tirar(std::string pessoa) { return _mudar({{"tirar", json::array({pessoa})}}); }
base::Tarefa<void> PessoasDaConversa::trocar(std::string de, std::string para) {
  return _mudar({{"trocar", {{"de", de}, {"para", para}}}});
}
base::Tarefa<void> PessoasDaConversa::adicionar(std::vector<std::string> pessoas) {
  return _mudar({{"entrar", pessoas}});
}
base::Tarefa<void> PessoasDaConversa::todaAEquipe(bool ligada) {
  return ligada ? _mudar({{"todos", true}}) : _mudar({{"tirar", json::array()}});
}

namespace pessoas_da_conversa_detalhe {

// The team's members who are not among the conversation's people.
base::Tarefa<std::optional<std::vector<json>>> membrosDeFora(std::shared_ptr<PessoasDaConversa> e) {
  const std::string equipe = textoDe(e->dados(), "equipe_id");
  try {
    auto leitura = membrosDaEquipe(equipe);
    auto membros = co_await std::move(leitura);
    std::vector<json> fora;
    for (auto& m : membros) {
      const std::string id = textoDe(m, "user_id");
      bool dentro = false;
      for (const auto& p : objetos(e->dados()["pessoas"])) dentro = dentro || idDaPessoaDaSala(p) == id;
      if (!dentro) fora.push_back(std::move(m));
    }
    co_return fora;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (e->naTela()) avisarEquipe(e->lugarDosAvisos(), textoDoErroDaEquipe(std::current_exception()));
    co_return std::nullopt;
  }
}

} // namespace pessoas_da_conversa_detalhe

base::Tarefa<std::optional<std::string>> PessoasDaConversa::escolherDeFora(GtkWidget* ancora) {
  auto vivo = shared_from_this();
  auto leitura = pcd::membrosDeFora(vivo);
  auto fora = co_await std::move(leitura);
  if (!fora || !naTela() || !_mesmaConta()) co_return std::nullopt;
  auto escolha = pcd::escolherMembro(ancora, std::move(*fora));
  auto id = co_await std::move(escolha);
  if (!naTela()) co_return std::nullopt;
  co_return id;
}

base::Tarefa<void> PessoasDaConversa::escolherEAdicionar(GtkWidget* ancora) {
  auto vivo = shared_from_this();
  auto escolha = escolherDeFora(ancora);
  auto id = co_await std::move(escolha);
  if (!id) co_return;
  auto mudar = adicionar({*id});
  co_await std::move(mudar);
}

base::Tarefa<void> PessoasDaConversa::escolherETrocar(GtkWidget* ancora, std::string de) {
  auto vivo = shared_from_this();
  auto escolha = escolherDeFora(ancora);
  auto para = co_await std::move(escolha);
  if (!para) co_return;
  auto mudar = trocar(std::move(de), *para);
  co_await std::move(mudar);
}

} // namespace zerezi

namespace zerezi {

base::Tarefa<void> abrirPessoasDaConversa(GtkWidget* contexto, nlohmann::json sala) {
  (void)contexto, (void)sala;
  co_return;
}

} // namespace zerezi
