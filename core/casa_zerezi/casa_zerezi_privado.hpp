#pragma once
// The blocking steps behind CasaZerezi, apart so that tests can drive them
// with names of their own choosing.
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi::casa {

// Makes the tree under `raiz` (0700, tightened when looser) and the two
// starter files when missing. Raises std::runtime_error with the reason.
void prepararAgora(const std::string& raiz);

// Writes `texto` into a fresh private file `temporario` (never through an
// existing name or link), flushes it to the device and renames it over
// `destino`. On failure `destino` keeps what it had and the temporary is gone.
void gravarPorTroca(const std::string& destino, const std::string& temporario, std::string_view texto);

// Puts `texto` at `destino` only when nothing (not even a link) is there;
// answers whether it wrote. Goes through `temporario` like gravarPorTroca.
bool criarSeFaltar(const std::string& destino, const std::string& temporario, std::string_view texto);

// "<destino>.<microseconds>.novo".
std::string nomeTemporario(const std::string& destino);

// The conversation id with each character other than ASCII letters, digits,
// ".", "_" and "-" made "_", plus ".md".
std::string nomeDoArquivo(const std::string& conversaId);

// The Markdown copy of a conversation.
std::string markdownDaConversa(const Conversation& conversa, const std::vector<Message>& mensagens);

extern const char* const kZereziMd;
extern const char* const kLeiaMe;

} // namespace zerezi::casa
