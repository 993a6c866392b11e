#pragma once
// The styles of answer and the instruction each adds to the system prompt.
// The instructions go to the model in Portuguese whatever the interface
// language; their closing line has it answer in the conversation's language.
#include <span>
#include <string>
#include <string_view>

namespace zerezi {

enum class TomPersonalidade { amigavel, profissional, direta, fria, personalizada };

// Every tone, in the order a chooser lists them.
std::span<const TomPersonalidade> todosOsTons();

// The name a tone is stored under ("amigavel", …).
std::string_view nomeDoTom(TomPersonalidade tom);
// The tone of that exact name; `amigavel` for any other text.
TomPersonalidade tomPersonalidadeDe(std::string_view nome);

// What a person reads for a tone, in the interface language.
std::string rotuloDaPersonalidade(TomPersonalidade tom);
std::string descricaoDaPersonalidade(TomPersonalidade tom);

// A behaviour a custom text can be given in one tap: the chip's label and
// the line it adds, both untranslated.
struct AtalhoDePersonalidade {
  const char* rotulo;
  const char* instrucao;
};
std::span<const AtalhoDePersonalidade> atalhosDePersonalidade();

// The ready conversational text a custom tone starts from (the stored
// default of the custom text, closing line break included).
const std::string& modeloConversacional();

// `personalizada` is the person's own text, used by the tone of that name
// (the default custom text when it is blank).
std::string promptDaPersonalidade(TomPersonalidade tom, std::string_view personalizada);

// Adds one line to a custom text unless the text already holds it.
std::string acrescentarInstrucao(std::string_view texto, std::string_view instrucao);

} // namespace zerezi

namespace zerezi {

class Store;

// The instruction of the stored tone and custom text, which the turn engine
// adds to the system prompt.
std::string instrucaoDePersonalidade(const Store& store);

} // namespace zerezi
