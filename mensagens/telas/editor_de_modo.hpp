#pragma once
// The editor of one set of AI attendant mode settings ({modo, agente,
// escopo}): the user's default for her own inboxes, or one inbox's. It only
// answers the new settings; whoever opened it sends them.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradaDoEditorDeModo {
  bool paraPadrao = false;
  std::optional<ValorJson> config;
  std::vector<ValorJson> agentes;     // {id, nome, ...}
  std::vector<ConversaMsg> conversasDaCaixa;   // offered for the choice of conversations
  std::vector<std::string> canaisConectados;
};

// What the editor holds while the person edits, and the settings it answers.
struct EdicaoDeModo {
  bool paraPadrao = false;
  bool temAgentes = false;
  std::string modo;
  std::string agente;
  std::string conversas = "todas";
  std::set<std::string> lista;
  bool soNovos = false;
  std::vector<std::string> etiquetas;
  bool horarioLigado = false;
  std::set<int> dias{0, 1, 2, 3, 4};
  std::string inicio = "09:00";
  std::string fim = "18:00";
  std::string fuso = "America/Sao_Paulo";
  std::set<std::string> canais;

  static EdicaoDeModo de(const EntradaDoEditorDeModo& entrada);

  // Only these two modes need an agent.
  bool usaAgente() const { return modo == "sugerir" || modo == "automatico"; }
  bool podeSalvar() const;
  // Trimmed and lower-cased; appended when new and not empty. False when
  // nothing was added.
  bool adicionarEtiqueta(std::string_view texto);
  ValorJson resultado() const;
};

// The time a "HH:MM" text stands for, as the picker opens on it: 9:00 when
// the hour is not a number, minute 0 when the minute is not one.
std::pair<int, int> horaDoTexto(std::string_view texto);
std::string textoDaHora(int hora, int minuto);

// The panel's content ("editor-de-modo"); `salvar` receives the settings
// when "Salvar" is pressed.
GtkWidget* EditorDeModo(const EntradaDoEditorDeModo& entrada,
                        std::function<void(ValorJson)> salvar);

// Opens the editor in a centred panel; completes with the settings saved, or
// none when the panel was closed otherwise.
base::Tarefa<std::optional<ValorJson>> editarModo(EntradaDoEditorDeModo entrada);

} // namespace zerezi
