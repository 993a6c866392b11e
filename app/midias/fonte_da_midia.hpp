#pragma once
// The texts that name a picture or file of a message: how each kind is
// recognised, the sensitive marker in the fragment, and the stamp that ties
// media work to one account context.
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerezi {

class AppState;

namespace midias {

enum class TipoDaFonte { autenticada, remota, dados, local };

// In this order: an account route, an http(s) address, a data: address, a path.
TipoDaFonte tipoDaFonte(std::string_view fonte);
bool fonteAutenticada(std::string_view fonte);
bool fonteRemota(std::string_view fonte);

// Marked when it parses as an address whose fragment is "zerezi-sensitive"
// in any case.
bool fonteMarcadaComoSensivel(std::string_view fonte);
// The source with its fragment emptied when marked; unchanged otherwise.
std::string fonteSemMarcaSensivel(std::string_view fonte);

// The path of a local source ("file://" addresses converted); empty when
// the address cannot be converted.
std::string caminhoDaFonteLocal(std::string_view fonte);

// The extension, dot included, to give a file made from the source: of
// `nome`, else of the source's path, else by `mime`.
std::string extensaoDaMidia(std::string_view fonte, std::string_view mime, std::string_view nome = {});

// What went wrong with a media operation; `http` marks the network kind.
class ErroDaMidia : public std::runtime_error {
public:
  enum class Tipo { http, arquivo };
  ErroDaMidia(Tipo tipo, const std::string& texto) : std::runtime_error(texto), tipo(tipo) {}
  Tipo tipo;
};

inline constexpr const char* kSessaoEncerrada = "sessão da mídia encerrada";

// Local account generation, account, sync provider and built-in provider,
// joined by "|"; only ever compared with one taken earlier.
std::string sessaoDaMidia(const AppState& estado);
// Throws ErroDaMidia(http, kSessaoEncerrada) when the stamp is no longer `sessao`.
void conferirSessaoDaMidia(const AppState& estado, const std::string& sessao);

} // namespace midias
} // namespace zerezi
