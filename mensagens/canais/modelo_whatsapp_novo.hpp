#pragma once
// The form that writes a new WhatsApp template, previews it as the customer
// will see it and sends it to Meta for approval.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Pushes the form ("modelo-novo-page") on the navigator `contexto` belongs
// to and completes when it closes: with the template the service created,
// none when the person went back.
base::Tarefa<std::optional<ModeloDeMensagem>> abrirNovoModeloWhatsapp(GtkWidget* contexto, ContaMensageiro conta);

namespace modelo_whatsapp_novo {

// The template language that follows the interface's ("pt_BR" by default).
std::string idiomaInicialDoModelo();
// The body with each example in place of its variable: the i-th example
// (trimmed) replaces every {{i}}; a blank one leaves "{{i}}".
std::string previaDoModelo(std::string_view texto, const std::vector<std::string>& exemplos);

} // namespace modelo_whatsapp_novo

} // namespace zerezi
