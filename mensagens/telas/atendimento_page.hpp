#pragma once
// The service-desk page of one inbox: saved replies, macros, labels,
// distribution and SLA, the desk's report, its help centre and, for a
// WhatsApp inbox the person administers, campaigns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The page ("atendimento-page"); it loads the desk at once.
GtkWidget* AtendimentoPage(ContaMensageiro conta);
// Opens the page of `conta` as the layout screen "atendimento-<id>".
void abrirAtendimento(GtkWidget* contexto, const ContaMensageiro& conta);

// The Messages page's service-desk button ("mensagens-atendimento"): a
// menu of the connected inboxes, each opening its desk page.
GtkWidget* BotaoAtendimento();

namespace atendimento_page {

// The inbox's name in the page's title: its origin, else "Chat do site"
// for a site chat and the channel's name for the others.
std::string rotuloDaCaixa(const ContaMensageiro& conta);
// Approved templates without variables and without a header, in order.
std::vector<ModeloDeMensagem> modelosDaCampanha(const std::vector<ModeloDeMensagem>& modelos);
// What a campaign's repeat key belongs to: name, language and sorted ids.
std::string assinaturaDaCampanha(const ModeloDeMensagem& modelo, const std::vector<std::string>& contatos);
// The article's name and text hold the search, ignoring case.
bool artigoAtende(const nlohmann::ordered_json& artigo, std::string_view busca);
// The second line of a row of the list `tipo`.
std::string subtituloDoItem(std::string_view tipo, const nlohmann::ordered_json& item, std::string_view idioma);
// Each failed part once, where it failed first.
std::vector<std::string> semRepeticao(const std::vector<std::string>& partes);

} // namespace atendimento_page

} // namespace zerezi
