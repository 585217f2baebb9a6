// Makes a failed assertion of the toolkit fail the test that reached it. wxBase only prints an
// assertion and carries on, so input the toolkit refuses would otherwise pass unseen.
#pragma once

void InstallAssertFailure();
