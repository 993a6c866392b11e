#pragma once
// The details panel of one room: its picture, name, kind and people, its
// description, the quick marks (pinned, muted, archived), what was sent in
// it, and the heavier actions. It shows the room map it is given and runs
// every action through the conversation actions; after a change it asks its
// host for the fresh map.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/midias_da_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The panel for `sala`. `aoFechar` (none: no header) closes it; `aoMudar`
// runs after the panel changed the room, for the host to reload the map;
// `aoSair` when the person no longer sees the room. `nome` is its widget
// name ("" keeps the default).
GtkWidget* PainelDaConversa(nlohmann::json sala, MidiasDaConversa midias, std::function<void()> aoFechar,
                            std::function<void()> aoMudar, std::function<void()> aoSair,
                            const std::string& nome = "");

// Draws the panel again over a fresh room map (and media) given by its host.
void atualizarPainelDaConversa(GtkWidget* painel, nlohmann::json sala, MidiasDaConversa midias);

// The room map a panel shows now, or null.
const nlohmann::json* salaDoPainelDaConversa(GtkWidget* painel);

// The details dialog of a shared room, docked at the window's right edge;
// nothing opens for a room neither its live state nor the inbox knows.
// Completes when it closes.
base::Tarefa<void> abrirDadosDoChatCompartilhado(GtkWidget* contexto, std::string salaId);

namespace painel_da_conversa {
// Chooses the room's new photo: its path, or none. Empty: the system's
// chooser. Tests put a function of their own here.
using EscolhaDaFoto = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* contexto)>;
EscolhaDaFoto& escolhaDaFoto();
} // namespace painel_da_conversa

// The pieces the panel draws, readable without a window.
// "total_pessoas" when present, else the person maps of "pessoas".
std::int64_t numeroDePessoasDoPainel(const nlohmann::json& sala);
// The line under the name (`agora` in seconds, for the last-seen text).
std::string subtituloDoPainel(const nlohmann::json& sala, std::int64_t agora);
// "<bytes / 1024> KB", the fraction dropped.
std::string tamanhoDoArquivoDoPainel(const nlohmann::json& arquivo);
// The MIME type a room photo is sent as, from its file name.
std::string tipoDaFotoDaSala(const std::string& nomeDoArquivo);

} // namespace zerezi
