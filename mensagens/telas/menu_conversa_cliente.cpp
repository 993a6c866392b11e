#include "mensagens/telas/menu_conversa_cliente.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"

#include "app/estado/nucleo/processo.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace menu_conversa_cliente_detalhe {

bool papelDeResposta(const ContaMensageiro* conta) { return conta && conta->possoResponder(); }

bool soDigitos(std::string_view s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string canalDoId(std::string_view contaId) {
  auto p = contaId.find(':');
  return std::string(p == std::string_view::npos ? contaId : contaId.substr(0, p));
}

ItemDoMenu<std::string> item(const char* rotulo, const char* icone, std::string valor, bool perigo = false) {
  ItemDoMenu<std::string> i{t(std::string_view(rotulo)), icone, valor};
  i.perigo = perigo;
  i.chave = "cliente-menu-" + valor;
  return i;
}


// False once `w` is destroyed.
std::shared_ptr<bool> vigiar(GtkWidget* w) {
  auto vivo = std::make_shared<bool>(true);
  g_signal_connect_data(
      w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { **static_cast<std::shared_ptr<bool>*>(d) = false; }),
      new std::shared_ptr<bool>(vivo), +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); },
      GConnectFlags(0));
  return vivo;
}

template <typename T>
base::Tarefa<std::optional<T>> mostrarEm(GtkWidget* contexto, std::optional<largura::Ponto> posicao,
                                         std::vector<SecaoDoMenu<T>> secoes) {
  if (posicao) {
    auto menu = menuComSecoes<T>(contexto, *posicao, std::move(secoes));
    co_return co_await std::move(menu);
  }
  auto menu = menuNoControle<T>(contexto, std::move(secoes));
  co_return co_await std::move(menu);
}

void copiar(const std::string& texto) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
}

std::string semPrefixoDoSite(const std::string& contaId) { return contaId.size() > 5 ? contaId.substr(5) : std::string(); }

bool papelQueResponde(const nlohmann::json& pessoa) {
  const auto papel = pessoa.contains("papel") && pessoa["papel"].is_string() ? pessoa["papel"].get<std::string>() : "";
  return papel == "dono" || papel == "administrar" || papel == "responder";
}

// A value of the service as text: a text as it is, null as empty, anything
// else in its JSON form.
std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

const nlohmann::json* campo(const nlohmann::json& objeto, const char* chave) {
  if (!objeto.is_object()) return nullptr;
  auto it = objeto.find(chave);
  return it == objeto.end() || it->is_null() ? nullptr : &*it;
}

// "a, b,,a , c" -> ["a", "b", "c"].
std::vector<std::string> etiquetasDoTexto(std::string_view texto) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    auto fim = texto.find(',', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    auto parte = texto.substr(inicio, fim - inicio);
    while (!parte.empty() && std::isspace(static_cast<unsigned char>(parte.front()))) parte.remove_prefix(1);
    while (!parte.empty() && std::isspace(static_cast<unsigned char>(parte.back()))) parte.remove_suffix(1);
    if (!parte.empty() && std::find(r.begin(), r.end(), parte) == r.end()) r.emplace_back(parte);
    inicio = fim + 1;
  }
  return r;
}

base::Tarefa<std::optional<std::string>> pedirEtiquetas(GtkWidget* contexto, std::string atuais) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "cliente-menu-campo-etiquetas");
  atk_object_set_name(gtk_widget_get_accessible(campo), t(std::string_view("Etiquetas")).c_str());
  gtk_entry_set_text(GTK_ENTRY(campo), atuais.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  g_signal_connect(campo, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { gtk_widget_grab_focus(w); }), nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  GtkWidget* ajuda = gtk_label_new(t(std::string_view("Separe por vírgula.")).c_str());
  gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(ajuda), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), ajuda, FALSE, FALSE, 0);
  auto texto = textoQueSegue(campo);
  auto dialogo = dialogoDaCaixa(contexto, "cliente-menu-dialogo-etiquetas", t(std::string_view("Etiquetas")), caixa,
                                {{t(std::string_view("Cancelar")), "cliente-menu-etiquetas-cancelar", false},
                                 {t(std::string_view("Salvar")), "cliente-menu-etiquetas-salvar", true}});
  auto escolha = co_await std::move(dialogo);
  if (escolha != 1) co_return std::nullopt;
  co_return *texto;
}

base::Tarefa<bool> confirmarBloqueio(GtkWidget* contexto) {
  GtkWidget* texto = gtk_label_new(t(std::string_view("Marcar como spam e silenciar esta sessão por 24 horas?")).c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  auto dialogo = dialogoDaCaixa(contexto, "cliente-menu-dialogo-spam", t(std::string_view("Bloquear visitante")), texto,
                                {{t(std::string_view("Cancelar")), "cliente-menu-spam-cancelar", false},
                                 {t(std::string_view("Bloquear")), "cliente-menu-spam-bloquear", true}});
  auto escolha = co_await std::move(dialogo);
  co_return escolha == 1;
}

// One service action chosen in the menu, carried out under the session the
// menu opened in.
struct OperacaoCliente {
  GtkWidget* contexto;
  std::shared_ptr<bool> vivo;
  std::optional<largura::Ponto> posicao;
  ConversaMsg conversa;
  SessaoDeMensagens sessao;

  bool gerenciado() const { return siteGerenciavel(conversa.contaId); }
  std::string id() const { return componenteDaUriMensagens(conversa.id); }
  std::string rota() const {
    return "/site/" + componenteDaUriMensagens(semPrefixoDoSite(conversa.contaId)) + "/conversa/" + id();
  }
  bool atual() const { return *vivo && sessao.atual(); }

  void conferir() const {
    sessao.conferir();
    const ContaMensageiro* conta = MensagensEstado::instance().contaMensageiro(conversa.contaId);
    if (!conta || !conta->possoResponder()) throw ErroDeEstadoMensagens(t(std::string_view("Não foi possível salvar")));
  }

  base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho, nlohmann::json corpo = nullptr) {
    conferir();
    auto pedido = [metodo, caminho, corpo]() { return MensagensApi::pedir(metodo, caminho, corpo); };
    auto tarefa = MensagensApi::executarNaSessao(sessao, pedido);
    auto resposta = co_await std::move(tarefa);
    co_return resposta;
  }

  base::Tarefa<void> aplicar(nlohmann::json evento) {
    auto aplicacao = [evento]() { return MensagensEstado::instance().aplicar(evento); };
    auto tarefa = MensagensApi::executarNaSessao(sessao, aplicacao);
    co_await std::move(tarefa);
  }

  base::Tarefa<std::optional<nlohmann::json>> escolher(std::vector<ItemDoMenu<nlohmann::json>> itens) {
    if (!atual()) co_return std::nullopt;
    if (itens.empty()) {
      visual_mensagens::avisarMensagens(contexto, t(std::string_view("Nenhum destino disponível.")));
      co_return std::nullopt;
    }
    std::vector<SecaoDoMenu<nlohmann::json>> secoes{{std::nullopt, std::move(itens)}};
    auto menu = mostrarEm<nlohmann::json>(contexto, posicao, std::move(secoes));
    co_return co_await std::move(menu);
  }

  base::Tarefa<void> acaoSite(std::string acao, nlohmann::json dados = nlohmann::json::object()) {
    nlohmann::json corpo{{"acao", acao}};
    if (dados.is_object())
      for (auto it = dados.begin(); it != dados.end(); ++it) corpo[it.key()] = it.value();
    auto pedido = pedir("POST", rota(), std::move(corpo));
    auto resposta = co_await std::move(pedido);
    conferir();
    if (const auto* c = campo(resposta, "conversa"); c && c->is_object()) {
      auto aplicacao = aplicar(*c);
      co_await std::move(aplicacao);
    }
    conferir();
    MensagensEstado::instance().avisarMudanca();
  }

  // Encoded, so that an odd id stays one path segment.
  std::string contaNoCaminho() const { return componenteDaUriMensagens(conversa.contaId); }

  base::Tarefa<void> atribuir(bool transferir) {
    const bool site = gerenciado();
    const std::string caminho = site ? "/site/" + componenteDaUriMensagens(semPrefixoDoSite(conversa.contaId)) +
                                           "/transferencias"
                                     : "/conta/" + contaNoCaminho() + "/pessoas";
    auto pedido = pedir("GET", caminho);
    auto resposta = co_await std::move(pedido);
    if (!atual()) co_return;
    std::vector<ItemDoMenu<nlohmann::json>> itens;
    auto lista = [&](const char* chave) -> nlohmann::json {
      const auto* l = campo(resposta, chave);
      return l && l->is_array() ? *l : nlohmann::json::array();
    };
    auto id = [](const nlohmann::json& o, const char* alternativa) -> nlohmann::json {
      if (const auto* v = campo(o, "id")) return *v;
      if (const auto* v = campo(o, alternativa)) return *v;
      return nullptr;
    };
    if (transferir) {
      for (const auto& d : lista("departamentos"))
        if (d.is_object())
          itens.push_back({comoTexto(d.value("nome", nlohmann::json())), "system-users-symbolic",
                           nlohmann::json{{"departamento", id(d, "id")}}});
      for (const auto& a : lista("agentes"))
        if (a.is_object())
          itens.push_back({comoTexto(a.value("nome", nlohmann::json())), "applications-science-symbolic",
                           nlohmann::json{{"agente", id(a, "id")}}});
    }
    for (const auto& p : lista("pessoas")) {
      if (!p.is_object() || !papelQueResponde(p)) continue;
      const nlohmann::json* nome = campo(p, "nome");
      if (!nome) nome = campo(p, "name");
      nlohmann::json valor = site ? nlohmann::json{{"pessoa", id(p, "user_id")}}
                                  : nlohmann::json{{"user_id", id(p, "user_id")}};
      itens.push_back({nome ? comoTexto(*nome) : std::string(), "avatar-default-symbolic", std::move(valor)});
    }
    if (!site)
      itens.push_back({t(std::string_view("Ninguém (tirar atribuição)")), "list-remove-symbolic",
                       nlohmann::json{{"user_id", ""}}});
    for (std::size_t i = 0; i < itens.size(); ++i) itens[i].chave = "cliente-menu-destino-" + std::to_string(i);
    auto escolha = escolher(std::move(itens));
    auto valor = co_await std::move(escolha);
    if (!valor || !atual()) co_return;
    if (site) {
      auto acao = acaoSite("transferir", *valor);
      co_await std::move(acao);
      co_return;
    }
    auto post = pedir("POST", "/conta/" + contaNoCaminho() + "/conversa/" + this->id() + "/atribuir", *valor);
    auto r = co_await std::move(post);
    conferir();
    if (r.is_object() && r.contains("para")) {
      auto aplicacao =
          aplicar({{"t", "atribuicao"}, {"conta", conversa.contaId}, {"conversa", conversa.id}, {"para", r["para"]}});
      co_await std::move(aplicacao);
    }
  }

  base::Tarefa<void> etiquetas() {
    const std::vector<std::string> atuais =
        gerenciado() ? conversa.etiquetas : AtendenteEstado::instance().etiquetas(conversa.contaId, conversa.id);
    std::string juntas;
    for (const auto& e : atuais) juntas += (juntas.empty() ? "" : ", ") + e;
    auto dialogo = pedirEtiquetas(contexto, juntas);
    auto texto = co_await std::move(dialogo);
    if (!texto || !atual()) co_return;
    nlohmann::json corpo{{"etiquetas", etiquetasDoTexto(*texto)}};
    if (gerenciado()) {
      auto acao = acaoSite("etiquetas", corpo);
      co_await std::move(acao);
      co_return;
    }
    auto put = pedir("PUT", "/atendente/conta/" + contaNoCaminho() + "/conversa/" + id() + "/etiquetas", corpo);
    co_await std::move(put);
    conferir();
    auto aplicacao = aplicar(
        {{"t", "estado"}, {"conta", conversa.contaId}, {"conversa", conversa.id}, {"etiquetas", corpo["etiquetas"]}});
    co_await std::move(aplicacao);
  }

  base::Tarefa<void> concluir() {
    std::vector<ItemDoMenu<nlohmann::json>> itens;
    const std::pair<const char*, const char*> motivos[] = {
        {"Resolvida", "resolvida"}, {"Sem resposta", "sem_resposta"}, {"Outro motivo", "outro"}};
    for (const auto& [rotulo, valor] : motivos) {
      ItemDoMenu<nlohmann::json> i{t(std::string_view(rotulo)), "emblem-ok-symbolic", valor};
      i.chave = std::string("cliente-menu-motivo-") + valor;
      itens.push_back(std::move(i));
    }
    auto escolha = escolher(std::move(itens));
    auto motivo = co_await std::move(escolha);
    if (!motivo || !atual()) co_return;
    auto acao = acaoSite("concluir", {{"motivo", *motivo}});
    co_await std::move(acao);
  }

  base::Tarefa<void> spam() {
    auto pergunta = confirmarBloqueio(contexto);
    const bool sim = co_await std::move(pergunta);
    if (!sim || !atual()) co_return;
    auto acao = acaoSite("spam", {{"motivo", "spam"}});
    co_await std::move(acao);
  }

  base::Tarefa<void> executar(std::string operacao) {
    conferir();
    if (operacao == "atribuir" || operacao == "transferir") {
      auto t = atribuir(operacao == "transferir");
      co_await std::move(t);
    } else if (operacao == "etiquetas") {
      auto t = etiquetas();
      co_await std::move(t);
    } else if (operacao == "concluir") {
      auto t = concluir();
      co_await std::move(t);
    } else if (operacao == "reabrir") {
      auto t = acaoSite("reabrir");
      co_await std::move(t);
    } else if (operacao == "spam") {
      auto t = spam();
      co_await std::move(t);
    }
  }
};

} // namespace menu_conversa_cliente_detalhe

bool siteGerenciavel(std::string_view contaId) {
  constexpr std::string_view prefixo = "site:w";
  if (contaId.size() != prefixo.size() + 16 || contaId.substr(0, prefixo.size()) != prefixo) return false;
  for (char c : contaId.substr(prefixo.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta,
                                                           bool naJanelaDeMensagens) {
  using namespace menu_conversa_cliente_detalhe;
  std::vector<ItemDoMenu<std::string>> r;
  auto abrir = item("Abrir", "document-open-symbolic", "abrir");
  abrir.dica = "Enter";
  r.push_back(std::move(abrir));
  if (!naJanelaDeMensagens && conta) r.push_back(item("Abrir em nova janela", "window-new-symbolic", "janela"));
  if (conversa.naoLidas < 1)
    r.push_back(item("Marcar como não lida", "mail-unread-symbolic", "nao-lida"));
  else
    r.push_back(item("Marcar como lida", "mail-read-symbolic", "lida"));
  const bool responde = papelDeResposta(conta);
  const bool gerenciado = siteGerenciavel(conversa.contaId);
  const bool doSite = canalDoId(conversa.contaId) == "site";
  if (responde && (gerenciado || !doSite)) r.push_back(item("Atribuir a alguém", "contact-new-symbolic", "atribuir"));
  if (responde && gerenciado) r.push_back(item("Transferir", "media-playlist-shuffle-symbolic", "transferir"));
  if (responde && (gerenciado || !doSite)) r.push_back(item("Etiquetas", "tag-symbolic", "etiquetas"));
  if (responde && gerenciado) {
    if (conversa.estado == "concluida")
      r.push_back(item("Reabrir", "view-refresh-symbolic", "reabrir"));
    else
      r.push_back(item("Concluir", "emblem-ok-symbolic", "concluir"));
    r.push_back(item("Spam / Bloquear", "action-unavailable-symbolic", "spam", true));
  }
  const auto& perfil = conversa.perfilVisitante;
  if (perfil && !perfil->email.empty()) r.push_back(item("Copiar e-mail", "mail-message-new-symbolic", "email"));
  const bool telefone = perfil && !perfil->telefone.empty();
  if (telefone || (!telefone && canalDoId(conversa.contaId) == "whatsapp" && soDigitos(conversa.id, 6, 15)))
    r.push_back(item("Copiar telefone", "call-start-symbolic", "telefone"));
  return r;
}

std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta) {
  return acoesDaConversaCliente(conversa, conta, processo::janelaSecundaria());
}

base::Tarefa<void> mostrarMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao,
                                              ConversaMsg conversa, std::function<void()> aoAbrir) {
  using namespace menu_conversa_cliente_detalhe;
  if (!contexto) co_return;
  auto vivo = vigiar(contexto);
  auto sessao = MensagensApi::capturarSessao();
  auto& estado = MensagensEstado::instance();
  const ContaMensageiro* conta = estado.contaMensageiro(conversa.contaId);
  if (!sessao.atual() || sessao.conta().empty() || !conta) co_return;
  std::vector<SecaoDoMenu<std::string>> secoes{{std::nullopt, acoesDaConversaCliente(conversa, conta)}};
  auto escolha = mostrarEm<std::string>(contexto, posicao, std::move(secoes));
  auto valor = co_await std::move(escolha);
  if (!valor || !*vivo || !sessao.atual()) co_return;
  conta = estado.contaMensageiro(conversa.contaId);
  if (!conta) co_return;
  // The role or the conversation may have changed while the menu was open.
  bool aindaOferecida = false;
  for (const auto& i : acoesDaConversaCliente(conversa, conta)) aindaOferecida = aindaOferecida || i.valor == *valor;
  if (!aindaOferecida) co_return;
  std::exception_ptr falha;
  try {
    if (*valor == "abrir") {
      if (aoAbrir) aoAbrir();
    } else if (*valor == "janela") {
      // The start-up's opener when installed, else the messages window's own.
      const auto& abridor = abridorDeJanelaDeMensagens();
      auto abrir = abridor ? abridor(contexto, conversa.contaId, conversa.id)
                           : abrirJanelaMensagens(contexto, conversa.contaId, conversa.id);
      const auto r = co_await std::move(abrir);
      if (r != ResultadoJanelaFlutuante::abriu && *vivo && sessao.atual()) {
        const char* texto = r == ResultadoJanelaFlutuante::jaAberta ? "Esta conversa já está aberta em outra janela."
                            : r == ResultadoJanelaFlutuante::limite
                                ? "Você pode manter até 2 conversas em janelas flutuantes."
                                : "Não consegui abrir esta conversa em outra janela.";
        visual_mensagens::avisarMensagens(contexto, t(std::string_view(texto)));
      }
    } else if (*valor == "lida" || *valor == "nao-lida") {
      auto marcar = estado.marcarLeituraLocal(conversa.contaId, conversa.id, *valor == "lida", sessao);
      co_await std::move(marcar);
    } else if (*valor == "email") {
      copiar(conversa.perfilVisitante ? conversa.perfilVisitante->email : std::string());
    } else if (*valor == "telefone") {
      const std::string telefone = conversa.perfilVisitante ? conversa.perfilVisitante->telefone : std::string();
      copiar(telefone.empty() ? "+" + conversa.id : telefone);
    } else {
      OperacaoCliente operacao{contexto, vivo, posicao, conversa, sessao};
      auto executar = operacao.executar(*valor);
      co_await std::move(executar);
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && *vivo && sessao.atual()) visual_mensagens::avisarMensagens(contexto, textoDoErroDeMensagens(falha));
}

void abrirMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao, const ConversaMsg& conversa,
                              std::function<void()> aoAbrir) {
  base::disparar(mostrarMenuConversaCliente(contexto, posicao, conversa, std::move(aoAbrir)), "menu_conversa_cliente");
}

} // namespace zerezi
