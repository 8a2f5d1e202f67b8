// Stands for the platform's video header.
#pragma once
